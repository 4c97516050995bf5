// What all pages of the utility share: the device and rate lists, the
// selected Ethernet adapter and device, and the device file's path. Every
// page reads and writes it on the user-interface thread only, so it needs no
// lock.
#pragma once

#include "device_records.h"

#include <array>
#include <string>

class CGlobleVariable {
public:
    CGlobleVariable() = delete;

    // The scan of the power-line network through the selected Ethernet
    // adapter (defined with the device operations): sets nNICNumber to
    // nComboNicPos + 1 and returns the new device list, or none.
    static TESSO_DEVICE* getDevicePtr();

    static TESSO_DEVICE* pDevice;          // current device list, the last scan's
    static TESSO_DEVICE* pPreviousDevice;  // the list last read from the device file
    static TESSO_DEVICE_AVGRATE* pDeviceAvgrate;  // last rate list, sorted
    // The device file, in the user's data folder (see DefaultDeviceFilePath);
    // empty when the user has no home folder.
    static std::string pchfileName;
    static int nComboNicPos;   // selected Ethernet adapter, 0-based position in the adapter boxes
    static int nNICNumber;     // selected Ethernet adapter, 1-based; the nicNumber of every device operation
    static int nTotalDevice;   // number of records in pDevice
    static int nComboMACPos;   // selected device, position in the device boxes
    static int nIndexInfoL;    // device whose information the icon view shows
    static int nCodePage;      // 1251 or 1252, for node names (see code_page.h); set at start-up
    static bool blChangeNICNumber;  // the device list or the selected adapter changed
    static bool blChangeNowFlag;    // the next rate refresh scans first
    static bool blUIPage;           // the Network button opens the icon view (else the list view)
    static char ChipLocal[10];      // chip identifier of the local adapter
    static char MACLocal[20];       // MAC text of the local adapter
    static std::string pchCurrentChip;  // chip identifier of the device selected in a network view
    static std::string pchCurrentMAC;   // MAC text of that device
    static std::array<std::string, 10> csAdapter;  // Ethernet adapter names, used from index 1
    static std::array<std::string, 50> ItemMAC;    // MAC texts (UTF-8) of the device boxes' items
};
