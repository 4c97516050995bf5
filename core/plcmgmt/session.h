#ifndef PLCMGMT_SESSION_H
#define PLCMGMT_SESSION_H

#include "plcmgmt/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
