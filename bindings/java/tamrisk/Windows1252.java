// Windows-1252, the printer's code page, without depending on the JVM's charsets.
package tamrisk;

public final class Windows1252 {
    // Unicode characters of the bytes 0x80..0x9F; the bytes 0xA0..0xFF are Latin-1. The five bytes
    // Windows-1252 leaves undefined read as the control characters of the same number.
    private static final String HIGH =
        "\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F"
        + "\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178";

    private Windows1252() {
    }

    /** The Windows-1252 bytes of text and a terminating zero. Throws IllegalArgumentException for
     *  a character Windows-1252 lacks (its five undefined places included) and for a zero
     *  character, where the library would cut the text. */
    public static byte[] encode(String text) {
        return encode(text, null);
    }

    /** The same, with the argument's name (from the header) in the message; a null text is
     *  refused as well, as the library takes no null text. */
    public static byte[] encode(String text, String argument) {
        String where = argument == null ? "" : argument + ": ";
        if (text == null) {
            throw new IllegalArgumentException(where + "null text; nothing was sent");
        }
        byte[] bytes = new byte[text.length() + 1];
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            int b = -1;
            if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
                b = c;
            } else if (c > 0xFF) {
                int index = HIGH.indexOf(c);
                if (index >= 0) b = 0x80 + index;
            }
            if (b < 0) {
                throw new IllegalArgumentException(String.format(
                    "%scharacter U+%04X at position %d has no Windows-1252 byte; nothing was sent",
                    where, text.codePointAt(i), i));
            }
            if (b == 0) {
                throw new IllegalArgumentException(String.format(
                    "%szero character at position %d: the library would cut the text there; "
                    + "nothing was sent", where, i));
            }
            bytes[i] = (byte) b;
        }
        return bytes;
    }

    /** The text of the first count Windows-1252 bytes, zeros included; never throws. */
    public static String decode(byte[] bytes, int count) {
        StringBuilder text = new StringBuilder(count);
        for (int i = 0; i < count; i++) {
            int b = bytes[i] & 0xFF;
            text.append(b >= 0x80 && b < 0xA0 ? HIGH.charAt(b - 0x80) : (char) b);
        }
        return text.toString();
    }
}
