#ifndef PLCMGMT_QOS_H
#define PLCMGMT_QOS_H

#include "plcmgmt/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
