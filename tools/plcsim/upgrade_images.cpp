/*
 * Recognises the upgrade image kinds and, when a session ends, joins its received blocks into one
 * image. The image is always reported as an event. If an upgrade directory is set, it is also
 * written to a file named after the kind, first to a side file that is then renamed into place.
 */
#include "upgrade_images.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "text_format.h"

namespace plcsim {

namespace {

// The kind names the host sends in a start request. File names are made
// from these only, never from received text, so nothing outside the upgrade
// directory can be written.
constexpr std::string_view kImageKinds[] = {
    "binimage",         "paramconfig00",  "headerinfo00",   "microcode",       "ralinkcfg",
    "ralinkbin",        "smallbinimage",  "tr069_binimage", "tr069_cfgimage",  "tr069_sslcfg",
    "tr069b_cfgimage",  "tr069_sslcpecert", "raw",          "nullbinimage",
};

bool WriteWholeFile(const std::string& path, const TBytes& bytes, std::string& error) {
    // Writing to a side file and renaming means a failed write leaves any older image at path
    // untouched, though the .partial file may be left behind.
    const std::string partial = path + ".partial";
    {
        // The inner scope closes the stream before the rename.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot create " + partial + ": " + std::strerror(errno);
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = "cannot write " + partial + ": " + std::strerror(errno);
            return false;
        }
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + partial + " to " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

bool IsKnownImageKind(std::string_view kind) {
    for (std::string_view known : kImageKinds) {
        if (kind == known)
            return true;
    }
    return false;
}

void FinishUpgradeImage(TAdapter& adapter, const TSimSettings& settings, std::vector<nlohmann::json>& events) {
    std::optional<TUpgradeSession>& session = adapter.State().upgrade;
    if (!session)
        return;
    TBytes image;
    nlohmann::json blockNumbers = nlohmann::json::array();
    // Blocks are concatenated in the container's iteration order with nothing between them, so a
    // missing number leaves no gap in the image; the event's block list records which numbers were
    // present.
    for (const auto& [number, block] : session->blocks) {
        image.insert(image.end(), block.begin(), block.end());
        blockNumbers.push_back(number);
    }
    nlohmann::json event = {
        {"event", "upgrade_image"},
        {"adapter", FormatMac(adapter.Mac())},
        {"kind", session->kind},
        {"octets", image.size()},
        {"blocks", blockNumbers},
    };
    // Without an upgrade directory the event carries neither path nor error.
    if (!settings.upgradeDir.empty()) {
        const std::string path = settings.upgradeDir + "/" + session->kind;
        std::string error;
        if (WriteWholeFile(path, image, error))
            event["path"] = path;
        else
            event["error"] = error;
    }
    events.push_back(std::move(event));
    // Resetting the session makes a second call return at once, without another event.
    session.reset();
}

}  // namespace plcsim
