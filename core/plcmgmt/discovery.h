#ifndef PLCMGMT_DISCOVERY_H
#define PLCMGMT_DISCOVERY_H

#include "plcmgmt/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
