/* libplcmgmt: management of HomePlug AV power-line adapters over raw
 * Ethernet. The whole C interface; include this header only. */
#ifndef PLCMGMT_H
#define PLCMGMT_H

#include "plcmgmt/types.h"
#include "plcmgmt/session.h"
#include "plcmgmt/mac_text.h"
#include "plcmgmt/discovery.h"
#include "plcmgmt/info_commands.h"
#include "plcmgmt/key_commands.h"
#include "plcmgmt/param_commands.h"
#include "plcmgmt/qos.h"
#include "plcmgmt/upgrade.h"
#include "plcmgmt/diagnostics.h"

#endif
