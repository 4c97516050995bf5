/*
 * Checks that ReadInterfaceMacText refuses a null name, the loopback interface, an unknown name
 * and a name of IFNAMSIZ characters, leaving its output untouched each time.
 */
#include "n2/iface_address.h"

#include <net/if.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(IfaceAddressTest, RefusesWhatIsNoEthernetInterface) {
    char text[18] = "unchanged";
    const std::string tooLong(IFNAMSIZ, 'x');
    for (const char* name : {static_cast<const char*>(nullptr), "lo", "no-such-if", tooLong.c_str()}) {
        SCOPED_TRACE(name != nullptr ? name : "null");
        EXPECT_FALSE(ReadInterfaceMacText(name, text));
        EXPECT_STREQ(text, "unchanged");
    }
}

}  // namespace
