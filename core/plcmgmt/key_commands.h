#ifndef PLCMGMT_KEY_COMMANDS_H
#define PLCMGMT_KEY_COMMANDS_H

#include "plcmgmt/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
