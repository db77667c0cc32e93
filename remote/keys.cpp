/*
 * Builds the remote-key command for code, then runs one exchange.
 */
#include "remote/keys.h"

#include "devicelink/commands.h"
#include "devicelink/link.h"

namespace remote {

void send_key(std::uint8_t code)
{
    devicelink::build::remote_key(code);
    devicelink::exchange();
}

}  // namespace remote
