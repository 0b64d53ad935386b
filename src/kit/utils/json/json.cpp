#include "src/kit/utils/json/json.h"
#include "engine/core/number_text.h"

#include <charconv>
#include <cmath>

namespace crayon {

const JsonValue& JsonValue::operator[](std::string_view key) const {
    static const JsonValue none;
    const JsonMap* map = AsMap();
    if (!map) return none;
    auto it = map->find(key);
    return it == map->end() ? none : it->second;
}

namespace {

// Word: a bare word that is none of true, false and null (NaN, Infinity, undefined, True).
enum class Token {
    None,
    CurlyOpen,
    CurlyClose,
    SquaredOpen,
    SquaredClose,
    Colon,
    Comma,
    String,
    Number,
    True,
    False,
    Null,
    Word
};

bool IsWordBreak(char c) {
    switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
        case '\f':
        case '\v':
        case '{':
        case '}':
        case '[':
        case ']':
        case ',':
        case ':':
        case '"': return true;
        default: return false;
    }
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

class Parser {
public:
    explicit Parser(std::string_view text) : _text(text) {}

    JsonValue Run() {
        JsonValue v = ParseValue();
        // Anything but blanks after the value means the text is not the one value it claims to be.
        SkipSpace();
        if (!AtEnd()) _malformed = true;
        return _tooDeep || _malformed ? JsonValue() : v;
    }

private:
    bool AtEnd() const { return _pos >= _text.size(); }
    char Peek() const { return _text[_pos]; }

    void SkipSpace() {
        while (!AtEnd() && IsSpace(Peek())) ++_pos;
    }

    std::string_view NextWord() {
        size_t start = _pos;
        while (!AtEnd() && !IsWordBreak(Peek())) ++_pos;
        return _text.substr(start, _pos - start);
    }

    Token NextToken() {
        SkipSpace();
        if (AtEnd()) return Token::None;
        switch (Peek()) {
            case '{': return Token::CurlyOpen;
            case '}': return Token::CurlyClose;
            case '[': return Token::SquaredOpen;
            case ']': return Token::SquaredClose;
            case ',': return Token::Comma;
            case '"': return Token::String;
            case ':': return Token::Colon;
            case '-':
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9': return Token::Number;
            default: break;
        }
        size_t start = _pos;
        std::string_view word = NextWord();
        _pos = start;  // the word is consumed by its parser
        if (word == "false") return Token::False;
        if (word == "true") return Token::True;
        if (word == "null") return Token::Null;
        return word.empty() ? Token::None : Token::Word;
    }

    JsonValue ParseValue() { return ParseByToken(NextToken()); }

    JsonValue ParseByToken(Token token) {
        if (_tooDeep || _malformed) return {};
        switch (token) {
            case Token::String: {
                std::string s;
                if (!ParseString(s)) return Malformed();
                return JsonValue(std::move(s));
            }
            case Token::Number: return ParseNumber();
            case Token::CurlyOpen: return ParseObject();
            case Token::SquaredOpen: return ParseArray();
            case Token::True: NextWord(); return JsonValue(true);
            case Token::False: NextWord(); return JsonValue(false);
            case Token::Null: NextWord(); return {};
            // A value the service should not send (NaN from a division, a capitalised True)
            // costs that value only, not the whole answer.
            case Token::Word: NextWord(); return {};
            default: _malformed = true; return {};
        }
    }

    // Counts one level of nesting; false (and the whole text unreadable) past the limit.
    bool Enter() {
        if (++_depth > Json::kMaxDepth) _tooDeep = true;
        return !_tooDeep;
    }

    // A malformed structure (a missing name or colon, a bracket that closes another kind, the
    // text ending inside) makes the whole text malformed: reading on from inside it would take
    // its remains for members of the enclosing value.
    JsonValue Malformed() {
        _malformed = true;
        return {};
    }

    JsonValue ParseObject() {
        ++_pos;  // {
        if (!Enter()) return {};
        JsonMap map;
        for (;;) {
            switch (NextToken()) {
                case Token::Comma: ++_pos; continue;
                case Token::CurlyClose:
                    ++_pos;
                    --_depth;
                    return JsonValue(std::move(map));
                case Token::String: {
                    std::string name;
                    if (!ParseString(name)) return Malformed();
                    if (NextToken() != Token::Colon) return Malformed();
                    ++_pos;  // :
                    JsonValue value = ParseValue();
                    if (_tooDeep || _malformed) return {};
                    map[std::move(name)] = std::move(value);  // a repeated name keeps the later value
                    break;
                }
                default: return Malformed();  // the end of the text, a missing name, a "]"
            }
        }
    }

    JsonValue ParseArray() {
        ++_pos;  // [
        if (!Enter()) return {};
        JsonList list;
        for (;;) {
            Token token = NextToken();
            switch (token) {
                case Token::Comma: ++_pos; continue;
                case Token::SquaredClose:
                    ++_pos;
                    --_depth;
                    return JsonValue(std::move(list));
                // The end of the text, or a token no value starts with (a colon, a "}").
                case Token::None:
                case Token::Colon:
                case Token::CurlyClose: return Malformed();
                default: {
                    list.push_back(ParseByToken(token));
                    if (_tooDeep || _malformed) return {};
                    break;
                }
            }
        }
    }

    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Four hex digits after "\u"; false when they are missing or not hex.
    bool ReadCodeUnit(uint32_t& unit) {
        if (_text.size() - _pos < 4) return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            int d = HexDigit(_text[_pos + i]);
            if (d < 0) return false;
            unit = unit * 16 + static_cast<uint32_t>(d);
        }
        _pos += 4;
        return true;
    }

    // False when the text ends inside the string or a \u escape is not four hex digits.
    bool ParseString(std::string& out) {
        ++_pos;  // opening quote
        for (;;) {
            if (AtEnd()) return false;
            char c = _text[_pos++];
            if (c == '"') return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (AtEnd()) return false;
            char e = _text[_pos++];
            switch (e) {
                case '"':
                case '\\':
                case '/': out += e; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    uint32_t unit;
                    if (!ReadCodeUnit(unit)) return false;
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        // A high surrogate joins the low surrogate of a following \u escape.
                        uint32_t low = 0;
                        size_t save = _pos;
                        if (_text.size() - _pos >= 2 && _text[_pos] == '\\' && _text[_pos + 1] == 'u') {
                            _pos += 2;
                            if (ReadCodeUnit(low) && low >= 0xDC00 && low <= 0xDFFF) {
                                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                                break;
                            }
                            _pos = save;
                        }
                        AppendUtf8(out, 0xFFFD);
                    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                        AppendUtf8(out, 0xFFFD);
                    } else {
                        AppendUtf8(out, unit);
                    }
                    break;
                }
                default: break;  // an unknown escape stands for nothing
            }
        }
    }

    JsonValue ParseNumber() {
        std::string_view word = NextWord();
        const char* end = word.data() + word.size();
        if (word.find('.') == std::string_view::npos) {
            int64_t v = 0;
            auto [ptr, ec] = std::from_chars(word.data(), end, v);
            if (ec != std::errc() || ptr != end) v = 0;
            return JsonValue(v);
        }
        double d = 0;
        if (!engine::ParseWholeNumber(word, d) || !std::isfinite(d)) d = 0;
        return JsonValue(d);
    }

    std::string_view _text;
    size_t _pos = 0;
    int _depth = 0;
    bool _tooDeep = false;
    bool _malformed = false;
};

}  // namespace

JsonValue Json::Deserialize(std::string_view json) { return Parser(json).Run(); }

}  // namespace crayon
