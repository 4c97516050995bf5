// The utility's tool runner pointed at a private folder for the life of the
// object, so a test decides which tools exist: links to the helpers built in
// this tree, the simulated QCA tools or scripts of its own, and nothing found
// along PATH. The runner's settings come back afterwards.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "support/temp_dir.h"
#include "tool_runner.h"

namespace utilitytest {

class ScopedToolFolder {
public:
    ScopedToolFolder() : m_Saved(tesso::DefaultToolRunner().Configuration()) {
        tesso::DefaultToolRunner().Configuration().toolFolders = {m_Folder.Path()};
        tesso::DefaultToolRunner().Configuration().searchPath = "";
    }
    ~ScopedToolFolder() { tesso::DefaultToolRunner().Configuration() = m_Saved; }
    ScopedToolFolder(const ScopedToolFolder&) = delete;
    ScopedToolFolder& operator=(const ScopedToolFolder&) = delete;

    // Links the helpers of these names that this tree builds.
    void LinkBuilt(std::initializer_list<const char*> tools) const {
        const tesso::ToolRunner builtTools;
        for (const char* tool : tools)
            Link(builtTools.Locate(tool), tool);
    }
    void Link(const std::string& path, const char* tool) const {
        EXPECT_FALSE(path.empty()) << tool;
        EXPECT_EQ(::symlink(path.c_str(), m_Folder.File(tool).c_str()), 0) << tool;
    }
    std::string File(const std::string& name) const { return m_Folder.File(name); }

private:
    plctest::TempDir m_Folder;
    tesso::ToolRunner::Settings m_Saved;
};

}  // namespace utilitytest
