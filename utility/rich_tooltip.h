// The markup of the rich tooltips, read into the pieces a renderer draws.
// The subset is small: "<font color=blue size=10pt style=b>" opens bold blue
// 10-point text (any of the three attributes may be left out), "</font>"
// closes it, "<br>" breaks the line, "<hr color=blue>" draws a rule across
// the tip and "<left>" aligns the current line to the left (the default, so
// it changes nothing). Any other text, including a "<" that opens no tag of
// the subset, is shown as it stands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tesso {

// Background and border colours (0xRRGGBB) of every rich tooltip, and the
// border's width and height in pixels.
inline constexpr unsigned kTipBackground = 0xE7FBFF;  // RGB(231, 251, 255)
inline constexpr unsigned kTipBorder = 0xC0C0C0;      // RGB(192, 192, 192)
inline constexpr int kTipBorderPixels = 1;

struct TTipStyle {
    std::string colour;  // a colour name of the markup ("blue"); empty: the tip's text colour
    int pointSize = 0;   // 0: the tip's font size
    bool isBold = false;

    bool operator==(const TTipStyle&) const = default;
};

struct TTipPiece {
    enum class Kind { kText, kLineBreak, kRule };
    Kind kind = Kind::kText;
    std::string text;   // kText only
    TTipStyle style;    // kText: its style; kRule: its colour
    bool isLeftAligned = false;  // kText: "<left>" was given on its line

    bool operator==(const TTipPiece&) const = default;
};

// The pieces of markup, in order. Adjacent text of one style is one piece.
std::vector<TTipPiece> ParseRichTip(std::string_view markup);

}  // namespace tesso
