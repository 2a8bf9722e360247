#pragma once
// Keys the timeline reacts to (first character of the key, modifiers aside).
enum class QMKey {
    Delete,
    ForwardDelete,
    Space,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    PageUp,
    PageDown,
    Other
};
