/*
 * Implements the temporary directory, the scoped change of working directory and the whole-file
 * reader. Each guard restores or removes in its destructor with errors ignored, since destructors
 * must not throw.
 */
#include "support/temp_dir.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace plctest {

TempDir::TempDir() {
    char pattern[] = "/tmp/plcmgmt-test-XXXXXX";
    // mkdtemp replaces the six X in place and creates the directory with mode 0700; pattern then
    // holds the real path.
    if (mkdtemp(pattern) == nullptr)
        throw std::runtime_error("cannot create a temporary directory");
    m_Path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Read-only files inside are removed as well: the directory is ours.
    std::filesystem::remove_all(m_Path, ignored);
}

// The previous directory is captured in the initializer, before current_path changes it; if the
// change throws, there is nothing to undo.
ScopedChdir::ScopedChdir(const std::string& path) : m_Previous(std::filesystem::current_path().string()) {
    std::filesystem::current_path(path);
}

ScopedChdir::~ScopedChdir() {
    std::error_code ignored;
    std::filesystem::current_path(m_Previous, ignored);
}

std::string TempDir::WriteFile(const std::string& name, const std::string& content) const {
    const std::string path = File(name);
    // Truncates an existing file; a write error is not reported, and the path is returned anyway.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace plctest
