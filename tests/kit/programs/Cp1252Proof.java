// Sells every character of the Windows-1252 table through the Java binding, checks that texts it
// cannot send are refused before anything is sent, and prints the register field it reads.
// Then sells a description written in this (UTF-8) file and one given on the command line, as
// plain Strings.
// Usage: java Cp1252Proof DEVICE TABLE TEXT     (see binding_cp1252.sh)
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import tamrisk.Tamrisk;
import tamrisk.Windows1252;

public class Cp1252Proof {
    // The same text as check_cp1252_frames.py's LITERAL.
    static final String LITERAL = "CAFÉ PÃO AÇÚCAR ÉÇÕ café açúcar pão €™";

    public static void main(String[] args) throws Exception {
        StringBuilder table = new StringBuilder();
        for (String line : Files.readAllLines(Paths.get(args[1]), StandardCharsets.US_ASCII)) {
            if (!line.isEmpty() && line.charAt(0) != '#') {
                table.append((char) Integer.parseInt(line.split(" ")[1], 16));
            }
        }
        String failure = run(args[0], table.toString(), args[2]);
        if (failure != null) System.out.println("FAIL: " + failure);
        System.exit(failure == null ? 0 : 1);
    }

    static String run(String device, String text, String argument) {
        if (!Windows1252.decode(new byte[] {0x41, 0, (byte) 0x81, (byte) 0x80}, 4)
                 .equals("A\0\u0081\u20AC")) {
            return "decode";
        }
        Tamrisk ecf = Tamrisk.load();
        if (ecf.ecf_InicializaDLL(device) != Tamrisk.OK) return "open";
        try {
            for (int i = 0; i < text.length(); i += 62) {
                int result = ecf.ecf_VendaItem("1", text.substring(i, Math.min(i + 62, text.length())),
                                               "1,000", "1,00", "T1", "UN", "0");
                if (result != Tamrisk.OK) return "sale: " + Tamrisk.describe(result);
            }
            for (String description : new String[] {LITERAL, argument}) {
                try {
                    int result = ecf.ecf_VendaItem("1", description, "1,000", "1,00", "T1", "UN", "0");
                    if (result != Tamrisk.OK) return "sale: " + Tamrisk.describe(result);
                } catch (IllegalArgumentException e) {
                    System.out.println("argument refused: " + e.getMessage());
                }
            }
            for (String bad : new String[] {"SETA \u2192", "NUL\0CUT", "\u0081", "EMOJI \uD83D\uDE00", null}) {
                try {
                    ecf.ecf_VendaItem("1", bad, "1,000", "1,00", "T1", "UN", "0");
                    return "not refused: " + bad;
                } catch (IllegalArgumentException e) {
                    System.out.println("refused: " + e.getMessage());
                }
            }
            byte[] data = new byte[30];
            if (Tamrisk.readRegister(ecf, "001", data) != Tamrisk.OK) return "register";
            StringBuilder hex = new StringBuilder();
            for (byte b : data) hex.append(String.format("%02x", b & 0xFF));
            System.out.println("register " + hex);
            return null;
        } finally {
            ecf.ecf_FinalizaDLL();
        }
    }
}
