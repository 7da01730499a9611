#pragma once
// Text helpers shared by both label kinds: UTF-8 to code points and back,
// and greedy word wrapping against a width measured by the caller's font.
#include <functional>
#include <string>
#include <vector>

namespace stage {

// Malformed bytes decode to U+FFFD, so a broken string still shows something.
std::u32string decodeUtf8(const std::string& text);
std::string encodeUtf8(const std::u32string& text);

// Splits at "\n", then breaks each paragraph at spaces so no line is wider
// than `maxWidth` (0 or less: no wrapping). A word wider than the box is cut
// between characters. Spaces at a break are dropped.
std::vector<std::u32string> wrapText(const std::u32string& text, float maxWidth,
                                     const std::function<float(const std::u32string&)>& measure);

} // namespace stage
