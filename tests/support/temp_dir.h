#pragma once

#include <string>

namespace plctest {

// A fresh directory under /tmp, removed with everything in it when the
// object goes. ScopedChdir makes it the current directory for a while.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string File(const std::string& name) const { return m_Path + "/" + name; }
    // Writes content to the named file in the directory; returns its path.
    std::string WriteFile(const std::string& name, const std::string& content) const;

private:
    std::string m_Path;
};

class ScopedChdir {
public:
    explicit ScopedChdir(const std::string& path);
    ~ScopedChdir();
    ScopedChdir(const ScopedChdir&) = delete;
    ScopedChdir& operator=(const ScopedChdir&) = delete;

private:
    std::string m_Previous;
};

// Whole content of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace plctest
