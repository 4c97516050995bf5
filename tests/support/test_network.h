#pragma once

#include <string>

namespace plctest {

// Two network namespaces joined by a veth pair, created for one test and
// removed again when the object goes (also when the test fails). The host
// end is where the library under test runs; the other end belongs to the
// simulated power-line network. Names are unique per process and object.
class TestNetwork {
public:
    TestNetwork();
    ~TestNetwork();
    TestNetwork(const TestNetwork&) = delete;
    TestNetwork& operator=(const TestNetwork&) = delete;

    const std::string& Name() const { return m_Name; }
    const std::string& HostNamespace() const { return m_HostNamespace; }
    const std::string& SimNamespace() const { return m_SimNamespace; }
    const std::string& HostInterface() const { return m_HostInterface; }
    const std::string& SimInterface() const { return m_SimInterface; }
    // Upper-case "AA:BB:CC:DD:EE:FF".
    const std::string& HostMac() const { return m_HostMac; }

private:
    std::string m_Name;
    std::string m_HostNamespace;
    std::string m_SimNamespace;
    std::string m_HostInterface;
    std::string m_SimInterface;
    std::string m_HostMac;
};

// Moves the calling thread into a named network namespace and back again.
// Threads started while it is in force inherit the namespace.
class ScopedNamespace {
public:
    explicit ScopedNamespace(const std::string& name);
    ~ScopedNamespace();
    ScopedNamespace(const ScopedNamespace&) = delete;
    ScopedNamespace& operator=(const ScopedNamespace&) = delete;

private:
    int m_Original = -1;
};

// Path of a file in the source tree.
std::string SourcePath(const std::string& relative);

}  // namespace plctest
