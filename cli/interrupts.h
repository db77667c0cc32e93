// Ctrl-C and termination requests while zova3 talks to the unit. A flash
// write must not be cut short (the unit would be left in the middle of its
// data), so those wait for the write to end; a read-out ends after its line
// and gives the unit its freeze state back.
#pragma once

namespace cli {

class interrupt_guard {
public:
    enum class kind {
        flash_write,  // SIGINT, SIGTERM and SIGHUP are noted and wait for the end
        // As flash_write, but a second request stops the package after the
        // image being written (the images of a package belong together, so
        // the first one only says how to stop).
        package,
        read_out,  // SIGINT is noted once; a second one ends the program at once
    };
    explicit interrupt_guard(kind k);
    ~interrupt_guard();
    interrupt_guard(const interrupt_guard&) = delete;
    interrupt_guard& operator=(const interrupt_guard&) = delete;

    // Whether a request came since the guard was set up.
    static bool interrupted();
    // Whether a second request came under a package guard.
    static bool stop_requested();
};

}  // namespace cli
