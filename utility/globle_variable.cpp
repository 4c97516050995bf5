/*
 * Gives the shared state its storage and its scan. pchfileName takes DefaultDeviceFilePath()
 * during static initialization. blChangeNowFlag and blUIPage start true, so the first rate refresh
 * scans and Network opens the icon view, and every other member starts zero or empty.
 */
#include "globle_variable.h"

#include "device_file.h"
#include "device_operations.h"

TESSO_DEVICE* CGlobleVariable::pDevice = nullptr;
TESSO_DEVICE* CGlobleVariable::pPreviousDevice = nullptr;
TESSO_DEVICE_AVGRATE* CGlobleVariable::pDeviceAvgrate = nullptr;
std::string CGlobleVariable::pchfileName = DefaultDeviceFilePath();
int CGlobleVariable::nComboNicPos = 0;
int CGlobleVariable::nNICNumber = 0;
int CGlobleVariable::nTotalDevice = 0;
int CGlobleVariable::nComboMACPos = 0;
int CGlobleVariable::nIndexInfoL = 0;
int CGlobleVariable::nCodePage = 0;
bool CGlobleVariable::blChangeNICNumber = false;
bool CGlobleVariable::blChangeNowFlag = true;
bool CGlobleVariable::blUIPage = true;
char CGlobleVariable::ChipLocal[10] = {};
char CGlobleVariable::MACLocal[20] = {};
std::string CGlobleVariable::pchCurrentChip;
std::string CGlobleVariable::pchCurrentMAC;
std::array<std::string, 10> CGlobleVariable::csAdapter;
std::array<std::string, 50> CGlobleVariable::ItemMAC;

TESSO_DEVICE* CGlobleVariable::getDevicePtr() {
    nNICNumber = nComboNicPos + 1;
    char chip[10] = {};
    // Neither result is checked: a chip query that fails leaves chip all zeros, and the scan's
    // list is returned as it came back.
    KaplcGetLocalChipset(nNICNumber, chip);
    TESSO_DEVICE* list = nullptr;
    KaplcGetDeviceInfoAll(nNICNumber, chip, &list);
    return list;
}
