#pragma once

#include <string>

// Whether the engine's page processes can be confined here: bubblewrap runs
// (user namespaces allowed, no container forbids them) and the session bus
// can be filtered. Asked once at start; the answer is the same for the run.
class SandboxCheck {
public:
    // Empty when confinement works, else why not, in a line for the log.
    static std::string WhyNot();
};
