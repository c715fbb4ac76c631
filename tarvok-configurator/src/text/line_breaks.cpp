/*
 * Splits text into lines, first at each '\n' and then greedily at spaces, measuring every
 * character through GlyphWidths. break_lines cuts the text at line breaks and hands each piece to
 * break_line, which fills a line word by word and cuts a word between characters only when it
 * stands alone and is too wide. text_width measures with the same character_at, so a line's width
 * always equals text_width of its text. The lines are views into the caller's text, which must
 * outlive them.
 */
#include "text/line_breaks.h"

#include <cstddef>

#include "text/utf8.h"

namespace tarvok {

namespace {

constexpr char32_t REPLACEMENT_CHARACTER = U'\uFFFD';

struct Character {
    std::size_t length = 1;
    float width = 0.0F;
};

// The character at `at`; bytes that are not UTF-8 are drawn as the
// replacement character.
Character character_at(std::string_view text, std::size_t at, const GlyphWidths& widths) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
        return {1, widths.of(byte)};
    }
    // An ill-formed part takes all bytes of its maximal subpart but is measured as one replacement
    // character; e.g. a cut-off E2 98 before 'x' is one 2-byte step.
    const Utf8Step step = next_utf8_step(text, at);
    return {step.length, widths.of(step.valid ? step.code_point : REPLACEMENT_CHARACTER)};
}

// Breaks the text between `begin` and `end`, which holds no line break.
void break_line(std::string_view text, std::size_t begin, std::size_t end, float width, const GlyphWidths& widths,
                std::vector<BrokenLine>& lines) {
    const float space = widths.of(U' ');
    std::size_t start = begin;
    // A do-while, so an empty or all-space range still gives one empty line.
    do {
        BrokenLine line;
        std::size_t line_end = start;
        std::size_t next_start = end;
        std::size_t at = start;
        while (true) {
            std::size_t word_start = at;
            float spaces = 0.0F;
            while (word_start < end && text[word_start] == ' ') {
                spaces += space;
                ++word_start;
            }
            // Only spaces remain: they are never added to the line, so trailing spaces are
            // dropped.
            if (word_start == end) {
                break;
            }
            std::size_t word_end = word_start;
            float word = 0.0F;
            while (word_end < end && text[word_end] != ' ') {
                const Character c = character_at(text, word_end, widths);
                word += c.width;
                word_end += c.length;
            }
            // Leading spaces count with the first word, so indentation stays with it; e.g. "
            // flush" needs 9.
            if (line.width + spaces + word <= width) {
                line.width += spaces + word;
                line_end = word_end;
                at = word_end;
                continue;
            }
            // The line already holds a word: end it before the spaces, which are dropped because
            // the next line starts at the word itself.
            if (line_end != start) {
                next_start = word_start;
                break;
            }
            // Alone on the line and still too wide: as many characters as
            // fit, at least one.
            line_end = at;
            while (line_end < word_end) {
                const Character c = character_at(text, line_end, widths);
                // Here at equals start, so the first character is always taken even when wider
                // than width, and indentation is cut along with the word; at width 0, "ab cd"
                // gives "a", "b", "c", "d".
                if (line_end != at && line.width + c.width > width) {
                    break;
                }
                line.width += c.width;
                line_end += c.length;
            }
            // The next line starts with the rest of the word, or with the
            // word after the spaces that follow it.
            next_start = line_end;
            // The word ended on this line (e.g. the one-character "b" at width 0), so the spaces
            // after it are skipped rather than starting the next line.
            if (line_end == word_end) {
                while (next_start < end && text[next_start] == ' ') {
                    ++next_start;
                }
            }
            break;
        }
        line.text = text.substr(start, line_end - start);
        lines.push_back(line);
        start = next_start;
    } while (start < end);
}

}  // namespace

float text_width(std::string_view text, const GlyphWidths& widths) {
    float width = 0.0F;
    for (std::size_t at = 0; at < text.size();) {
        const Character c = character_at(text, at, widths);
        width += c.width;
        at += c.length;
    }
    return width;
}

std::vector<BrokenLine> break_lines(std::string_view text, float width, const GlyphWidths& widths) {
    std::vector<BrokenLine> lines;
    std::size_t begin = 0;
    while (true) {
        // A trailing '\n' leaves an empty last piece, so "a\n" gives "a" and "".
        const std::size_t newline = text.find('\n', begin);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
        break_line(text, begin, end, width, widths, lines);
        if (newline == std::string_view::npos) {
            return lines;
        }
        begin = newline + 1;
    }
}

}  // namespace tarvok
