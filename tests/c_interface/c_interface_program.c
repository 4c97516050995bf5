/* A C caller of libplcmgmt: compiled as C against plcmgmt.h alone and
 * linked with the shared library.
 *
 * Without arguments it calls only functions that need no network interface.
 * Given the name of an Ethernet interface (in a private network namespace),
 * it also lists the host adapters, builds the driver object and opens it on
 * that interface. Exit status 0 when every check held. */
#include <stdio.h>
#include <string.h>

#include "plcmgmt.h"

/* Counts every failed CHECK in both check functions; main turns any nonzero count into exit status
   1. */
static int failures = 0;

/* Prints the condition's text with file and line on stderr and carries on, so one run reports
   every failing check. The do/while(0) keeps the macro a single statement after an unbraced if. */
#define CHECK(condition)                                                                 \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                                  \
        }                                                                                \
    } while (0)

static void CheckHelpers(void) {
    plcmgmt_version_info version;
    unsigned char mac[6];
    unsigned char nmk[16];
    unsigned char request[PLCMGMT_DISCOVERY_FRAME_LENGTH];
    const char* pcapVersion = plcmgmt_pcap_version();

    /* The version call hands back the pointer it was given, and NULL for NULL. */
    CHECK(plcmgmt_version(&version) == &version);
    CHECK(version.major == 1 && version.minor == 49 && version.build == 18306u && version.extra == 0);
    CHECK(plcmgmt_version(NULL) == NULL);
    CHECK(pcapVersion != NULL && strstr(pcapVersion, "libpcap") != NULL);

    CHECK(plcmgmt_CRC32((const unsigned char*)"abc", 3) == 0x352441C2u);
    CHECK(plcmgmt_checkMacAddrFormat("AA:bb:0C:DD:ee:0F") == 1);
    CHECK(plcmgmt_checkMacAddrFormat("AA:BB:CC:DD:EE") == 0);
    /* Hyphens are accepted as separators here, and lower-case hex gives the same bytes as
       upper-case. */
    plcmgmt_ConvertMACAddress("aa-bb-cc-dd-ee-ff", mac);
    CHECK(memcmp(mac, "\xAA\xBB\xCC\xDD\xEE\xFF", sizeof mac) == 0);
    /* The plain names are the same functions. */
    CHECK(checkMacAddrFormat("0:1:2:3:4:5") && !checkMacAddrFormat(":1:2:3:4:5:6"));
    ETHER_ATON("01:23:45:67:89:ab", mac);
    CHECK(memcmp(mac, "\x01\x23\x45\x67\x89\xAB", sizeof mac) == 0);
    /* A character that is not hex converts to 0. */
    CHECK(convert_ascii_byte('f') == 15 && convert_ascii_byte('g') == 0);
    /* Of the two passwords, only the longer one is expected to produce a key. */
    CHECK(plcmgmt_GenerateNMK("HomePlugAV", nmk) == 1);
    CHECK(plcmgmt_GenerateNMK("1234567", nmk) == 0);

    /* MMV_used starts at 2; it is set back to 2 below so that later calls run with the starting
       value. */
    CHECK(MMV_used == 2);
    plcmgmt_set_mmv(1);
    CHECK(MMV_used == 1);
    plcmgmt_set_mmv(2);

    /* The request is built in place in the caller's buffer, and two fixed bytes of it are
       compared. */
    CHECK(plcmgmt_init_discoverytxbuffer(request, sizeof request) == 1);
    CHECK(request[15] == 0x70 && request[16] == 0xA0);
    /* NULL lists and a close without any open must all be tolerated. */
    CHECK(plcmgmt_freediscoveryinfo(NULL) == NULL);
    plcmgmt_freealldevs(NULL);
    plcmgmt_close();
}

static void CheckSession(const char* iface) {
    net_dev* devs = plcmgmt_findalldevs(1);
    const net_dev* found = NULL;
    const net_dev* dev;
    unsigned char listed[6];
    unsigned char read[6];

    /* The loop keeps the last entry whose name matches. */
    for (dev = devs; dev != NULL; dev = dev->next)
        if (strcmp(dev->name, iface) == 0)
            found = dev;
    CHECK(found != NULL);
    if (found != NULL) {
        CHECK(found->index >= 1);
        CHECK(found->description != NULL);
        CHECK(plcmgmt_checkMacAddrFormat(found->mac) == 1 && strlen(found->mac) == 17);
        plcmgmt_ConvertMACAddress(found->mac, listed);
        /* The MAC from the listing and the MAC read by interface name must be the same six bytes. */
        CHECK(plcmgmt_getMAC_by_devicename(iface, 6, read) == 1);
        CHECK(memcmp(listed, read, sizeof read) == 0);
    }
    plcmgmt_freealldevs(devs);

    CHECK(plcmgmt_ini() != NULL);
    /* Opening succeeds with a full six-octet address and fails with a five-octet one; NULL
       arguments are refused. */
    CHECK(plcmgmt_open_by_devicename(iface, "00:B0:52:00:00:01", "ABCD-EFGH-IJKL-MNOP") == 1);
    CHECK(plcmgmt_open_by_devicename(iface, "00:B0:52:00:00", "ABCD-EFGH-IJKL-MNOP") == 0);
    CHECK(plcmgmt_open(NULL, NULL) == 0);
    plcmgmt_close();
    /* A second close in a row must do no harm. */
    plcmgmt_close();
}

int main(int argc, char** argv) {
    CheckHelpers();
    /* Only the helpers run when no interface is named. */
    if (argc > 1)
        CheckSession(argv[1]);
    if (failures != 0) {
        fprintf(stderr, "%d checks failed\n", failures);
        return 1;
    }
    printf("C interface: every check held\n");
    return 0;
}
