// Writes sdram16mb.cfg and sdram64mb.cfg into the current directory.
// Arguments are ignored; the exit status is always 0.
#include "sdram_config.h"

int main() {
    sdram::WriteConfigFile(sdram::kSdram16Mb);
    sdram::WriteConfigFile(sdram::kSdram64Mb);
    return 0;
}
