package zq.quillfen.mossvale;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The host's small JSON reader and writer. Reading gives plain Java values:
 * Map (keys in file order), List, String, Long for whole numbers, Double for
 * the others, Boolean and null. Writing quotes strings for the call file and
 * the friend pages.
 */
final class HostJson {
    /** A text that is not JSON, with the place where reading stopped. */
    static final class ParseError extends Exception {
        private static final long serialVersionUID = 1L;

        ParseError(String message) {
            super(message);
        }
    }

    // Nesting deeper than this is refused rather than risking the stack.
    private static final int MAX_DEPTH = 64;

    private final String text;
    private int pos;

    private HostJson(String text) {
        this.text = text;
    }

    static Object parse(String text) throws ParseError {
        HostJson reader = new HostJson(text);
        reader.skipSpace();
        Object value = reader.readValue(0);
        reader.skipSpace();
        if (reader.pos != text.length()) throw reader.error("unexpected text after the value");
        return value;
    }

    static String quote(String value) {
        if (value == null) return "null";
        StringBuilder out = new StringBuilder(value.length() + 2);
        out.append('"');
        for (int i = 0; i < value.length(); ++i) {
            char c = value.charAt(i);
            switch (c) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            case '\b':
                out.append("\\b");
                break;
            case '\f':
                out.append("\\f");
                break;
            default:
                // Line and paragraph separators are escaped too, so every
                // record stays on one line for line-by-line readers.
                if (c < 0x20 || c == '\u2028' || c == '\u2029') {
                    out.append(String.format("\\u%04x", (int) c));
                } else {
                    out.append(c);
                }
            }
        }
        out.append('"');
        return out.toString();
    }

    private ParseError error(String message) {
        int line = 1;
        int column = 1;
        for (int i = 0; i < pos && i < text.length(); ++i) {
            if (text.charAt(i) == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return new ParseError("line " + line + ", column " + column + ": " + message);
    }

    private void skipSpace() {
        while (pos < text.length()) {
            char c = text.charAt(pos);
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
            ++pos;
        }
    }

    private Object readValue(int depth) throws ParseError {
        if (depth > MAX_DEPTH) throw error("nested too deeply");
        if (pos >= text.length()) throw error("a value is missing");
        char c = text.charAt(pos);
        switch (c) {
        case '{':
            return readObject(depth);
        case '[':
            return readArray(depth);
        case '"':
            return readString();
        case 't':
            expectWord("true");
            return Boolean.TRUE;
        case 'f':
            expectWord("false");
            return Boolean.FALSE;
        case 'n':
            expectWord("null");
            return null;
        default:
            if (c == '-' || (c >= '0' && c <= '9')) return readNumber();
            throw error("unexpected character '" + c + "'");
        }
    }

    private void expectWord(String word) throws ParseError {
        if (!text.startsWith(word, pos)) throw error("expected " + word);
        pos += word.length();
    }

    private Map<String, Object> readObject(int depth) throws ParseError {
        Map<String, Object> object = new LinkedHashMap<>();
        ++pos;
        skipSpace();
        if (pos < text.length() && text.charAt(pos) == '}') {
            ++pos;
            return object;
        }
        while (true) {
            skipSpace();
            if (pos >= text.length() || text.charAt(pos) != '"') throw error("expected a key in quotes");
            String key = readString();
            skipSpace();
            if (pos >= text.length() || text.charAt(pos) != ':') throw error("expected ':' after \"" + key + "\"");
            ++pos;
            skipSpace();
            object.put(key, readValue(depth + 1));
            skipSpace();
            if (pos >= text.length()) throw error("the object is not closed");
            char c = text.charAt(pos++);
            if (c == '}') return object;
            if (c != ',') {
                --pos;
                throw error("expected ',' or '}'");
            }
        }
    }

    private List<Object> readArray(int depth) throws ParseError {
        List<Object> array = new ArrayList<>();
        ++pos;
        skipSpace();
        if (pos < text.length() && text.charAt(pos) == ']') {
            ++pos;
            return array;
        }
        while (true) {
            skipSpace();
            array.add(readValue(depth + 1));
            skipSpace();
            if (pos >= text.length()) throw error("the array is not closed");
            char c = text.charAt(pos++);
            if (c == ']') return array;
            if (c != ',') {
                --pos;
                throw error("expected ',' or ']'");
            }
        }
    }

    private String readString() throws ParseError {
        StringBuilder out = new StringBuilder();
        ++pos;
        while (true) {
            if (pos >= text.length()) throw error("the string is not closed");
            char c = text.charAt(pos++);
            if (c == '"') return out.toString();
            if (c < 0x20) {
                --pos;
                throw error("a control character inside a string");
            }
            if (c != '\\') {
                out.append(c);
                continue;
            }
            if (pos >= text.length()) throw error("the string is not closed");
            char escaped = text.charAt(pos++);
            switch (escaped) {
            case '"':
            case '\\':
            case '/':
                out.append(escaped);
                break;
            case 'b':
                out.append('\b');
                break;
            case 'f':
                out.append('\f');
                break;
            case 'n':
                out.append('\n');
                break;
            case 'r':
                out.append('\r');
                break;
            case 't':
                out.append('\t');
                break;
            case 'u':
                if (pos + 4 > text.length()) throw error("a short \\u escape");
                try {
                    out.append((char) Integer.parseInt(text.substring(pos, pos + 4), 16));
                } catch (NumberFormatException e) {
                    throw error("a bad \\u escape");
                }
                pos += 4;
                break;
            default:
                --pos;
                throw error("a bad escape '\\" + escaped + "'");
            }
        }
    }

    private Object readNumber() throws ParseError {
        int start = pos;
        if (text.charAt(pos) == '-') ++pos;
        int digits = pos;
        while (pos < text.length() && Character.isDigit(text.charAt(pos))) ++pos;
        if (pos == digits) throw error("a number needs digits");
        if (text.charAt(digits) == '0' && pos - digits > 1) throw error("a number with a leading zero");
        boolean whole = true;
        if (pos < text.length() && text.charAt(pos) == '.') {
            whole = false;
            ++pos;
            int fraction = pos;
            while (pos < text.length() && Character.isDigit(text.charAt(pos))) ++pos;
            if (pos == fraction) throw error("a number needs digits after '.'");
        }
        if (pos < text.length() && (text.charAt(pos) == 'e' || text.charAt(pos) == 'E')) {
            whole = false;
            ++pos;
            if (pos < text.length() && (text.charAt(pos) == '+' || text.charAt(pos) == '-')) ++pos;
            int exponent = pos;
            while (pos < text.length() && Character.isDigit(text.charAt(pos))) ++pos;
            if (pos == exponent) throw error("a number needs digits in its exponent");
        }
        String number = text.substring(start, pos);
        if (whole) {
            try {
                return Long.parseLong(number);
            } catch (NumberFormatException e) {
                // Too big for a long: kept as a double.
            }
        }
        return Double.parseDouble(number);
    }
}
