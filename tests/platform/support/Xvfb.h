// An X server of the test's own (Xvfb on a display it picks itself) and a connection to it.
#pragma once

#include <string>
#include <sys/types.h>

struct _XDisplay;

namespace vellora::testing {

class Xvfb {
public:
    Xvfb();
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // Null when the server did not start.
    _XDisplay* Connection() const { return m_display; }
    std::string Name() const { return m_name; }

private:
    pid_t m_pid = -1;
    _XDisplay* m_display = nullptr;
    std::string m_name;
};

} // namespace vellora::testing
