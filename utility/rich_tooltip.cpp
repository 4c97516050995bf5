/*
 * Parses the tips' small markup into a flat list of pieces: text runs with their font style and
 * alignment, line breaks, and horizontal rules. TTipReader walks the markup once. It sends the
 * text between tags to AppendText and each tag to ReadTag, which changes the current style or
 * alignment or adds a break or rule piece. Anything that is not a recognised, closed tag is kept
 * as literal text.
 */
#include "rich_tooltip.h"

#include <cstdlib>

namespace tesso {

namespace {

// The value of name=value among a tag's blank-separated attributes; empty
// when absent.
std::string AttributeValue(std::string_view attributes, std::string_view name) {
    std::size_t start = 0;
    while (start < attributes.size()) {
        std::size_t end = attributes.find(' ', start);
        if (end == std::string_view::npos)
            end = attributes.size();
        const std::string_view attribute = attributes.substr(start, end - start);
        // The attribute must have '=' right after the name, so "colorx=red" or a bare "color" does
        // not match color, while "color=" gives empty text.
        if (attribute.size() > name.size() && attribute.substr(0, name.size()) == name &&
            attribute[name.size()] == '=')
            return std::string(attribute.substr(name.size() + 1));
        // Two blanks in a row make an empty attribute, which matches no name.
        start = end + 1;
    }
    return {};
}

// "10pt" as 10; 0 for anything else.
int PointSize(std::string_view value) {
    if (value.size() < 3 || value.substr(value.size() - 2) != "pt")
        return 0;
    int size = 0;
    for (const char c : value.substr(0, value.size() - 2)) {
        // The check stops accumulation before int can overflow: "9999pt" gives 9999, but "99999pt"
        // gives 0.
        if (c < '0' || c > '9' || size > 1000)
            return 0;
        size = size * 10 + (c - '0');
    }
    return size;
}

class TTipReader {
public:
    std::vector<TTipPiece> Read(std::string_view markup) {
        while (!markup.empty()) {
            const std::size_t open = markup.find('<');
            AppendText(markup.substr(0, open));
            if (open == std::string_view::npos)
                break;
            markup.remove_prefix(open);
            const std::size_t close = markup.find('>');
            // A '<' with no later '>', or a tag outside the subset, is kept as a literal '<' and
            // scanning resumes one character later, so "a<b" stays text.
            if (close == std::string_view::npos || !ReadTag(markup.substr(1, close - 1))) {
                AppendText(markup.substr(0, 1));
                markup.remove_prefix(1);
                continue;
            }
            markup.remove_prefix(close + 1);
        }
        return std::move(m_Pieces);
    }

private:
    // True when tag (between "<" and ">") is one of the subset.
    bool ReadTag(std::string_view tag) {
        if (tag == "br") {
            m_Pieces.push_back({TTipPiece::Kind::kLineBreak, {}, {}, false});
            // A line break ends left alignment; only a later "<left>" turns it back on.
            m_IsLeftAligned = false;
        } else if (tag == "left") {
            m_IsLeftAligned = true;
        } else if (tag == "/font") {
            // The closing tag restores the default style, not an enclosing font's, so fonts do not
            // nest.
            m_Style = {};
        } else if (tag.substr(0, 5) == "font ") {
            const std::string_view attributes = tag.substr(5);
            // Missing attributes give an empty colour, size 0 and not bold; only style=b counts as
            // bold.
            m_Style = {AttributeValue(attributes, "color"), PointSize(AttributeValue(attributes, "size")),
                       AttributeValue(attributes, "style") == "b"};
        } else if (tag == "hr" || tag.substr(0, 3) == "hr ") {
            const std::string_view attributes = tag.size() > 3 ? tag.substr(3) : std::string_view();
            m_Pieces.push_back({TTipPiece::Kind::kRule, {}, {AttributeValue(attributes, "color"), 0, false}, false});
        } else {
            return false;
        }
        return true;
    }

    void AppendText(std::string_view text) {
        if (text.empty())
            return;
        if (!m_Pieces.empty()) {
            TTipPiece& last = m_Pieces.back();
            // Adjacent text with the same style and alignment merges into one piece, so a literal
            // '<' joins the text around it.
            if (last.kind == TTipPiece::Kind::kText && last.style == m_Style && last.isLeftAligned == m_IsLeftAligned) {
                last.text += text;
                return;
            }
        }
        m_Pieces.push_back({TTipPiece::Kind::kText, std::string(text), m_Style, m_IsLeftAligned});
    }

    std::vector<TTipPiece> m_Pieces;
    TTipStyle m_Style;
    bool m_IsLeftAligned = false;
};

}  // namespace

std::vector<TTipPiece> ParseRichTip(std::string_view markup) {
    return TTipReader().Read(markup);
}

}  // namespace tesso
