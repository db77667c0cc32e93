// The device link's module state around one test: fresh when the test begins,
// talking through the test's platform, and cleared when it ends, so that no
// test sees a unit, a handle or a frame that another left behind.
#pragma once

#include "devicelink/hid_platform.h"
#include "devicelink/link.h"

namespace testing_support {

enum class on_detach { close_handles, leave_handles };

// Clears the link's state and sets the platform it talks through.
inline void attach_link(devicelink::hid_platform& platform)
{
    devicelink::reset_for_tests();
    devicelink::set_platform(&platform);
}

// Closes what the link holds open (a scripted double checked call by call may
// ask to be left alone), takes the platform away and clears the state.
inline void detach_link(on_detach handles = on_detach::close_handles)
{
    if (handles == on_detach::close_handles) {
        devicelink::close_handles();
    }
    devicelink::set_platform(nullptr);
    devicelink::reset_for_tests();
}

// attach_link for as long as it lives; the platform must outlive it.
class link_session {
public:
    explicit link_session(devicelink::hid_platform& platform) { attach_link(platform); }
    ~link_session() { detach_link(); }
    link_session(const link_session&) = delete;
    link_session& operator=(const link_session&) = delete;
};

}  // namespace testing_support
