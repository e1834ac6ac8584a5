// The envelope of a browser-mode call frame, {"id":N,"cmd":NAME,"args":{…}}, read without parsing the arguments.
//
// A frame may carry a whole file in its arguments (a save of 64 MB), so the main loop reads only what it must to
// route the call: the id and the name are parsed, the arguments are stepped over as text and handed on as they
// are, to be parsed where the call runs (its service's queue). Stepping over a value only follows strings and
// brackets; whether the arguments really are JSON is found out when they are parsed, and then answered for that
// call alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vx::host {

struct FrameEnvelope {
    // The id as sent (the JSON text of an integer); nothing when the frame names no usable id, which leaves no
    // call to answer.
    std::optional<std::string> id;
    // Set when the id was read but the call cannot be made; the text its reply carries.
    std::string refusal;
    std::string cmd;
    // The text of the "args" member; nothing when the frame has none.
    std::optional<std::string_view> args;
};

// `bound`: the deepest level a container may open at in the envelope's own members other than "args", counting
// the frame's object as level 0 (the arguments are bound where they are parsed).
FrameEnvelope read_frame_envelope(std::string_view frame, int bound);

}  // namespace vx::host
