// A receipt through the driver: open it on the device given as the first argument, load the tax
// rate and the payment form the sale uses, sell two items (accented texts go in Windows-1252),
// take the payment, close the receipt, read the receipt's total and close the driver (at the end
// of the try-with-resources block, however it ends). Amounts are texts in the printer's format:
// quantities "1,000", prices and payments "12,90". Exit code 0 when every command was accepted.
// This file is UTF-8: compile it with -encoding UTF-8.
//   javac -encoding UTF-8 -cp /usr/share/java/jna.jar Receipt.java tamrisk/*.java
//   java -cp /usr/share/java/jna.jar:. Receipt /dev/ttyUSB0
import tamrisk.Session;
import tamrisk.Tamrisk;
import tamrisk.Windows1252;

public class Receipt {
    static boolean expect(String what, int result) {
        System.out.printf("%-20s %s%n", what, Tamrisk.describe(result));
        return result == Tamrisk.OK;
    }

    static boolean sell(Tamrisk ecf) {
        byte[] total = new byte[30];  // the receipt's total, in cents
        boolean ok = expect("ecf_CargaAliquota", ecf.ecf_CargaAliquota("01", "1800"))  // 18,00 %
            && expect("ecf_FormaPagamento", ecf.ecf_FormaPagamento("01", "DINHEIRO"))
            && expect("ecf_VendaItem", ecf.ecf_VendaItem("7891000100103", "CAFÉ TORRADO 500G",
                                                         "1,000", "12,90", "T1", "UN", "0"))
            && expect("ecf_VendaItem", ecf.ecf_VendaItem("7891000055120", "AÇÚCAR REFINADO 1KG",
                                                         "2,000", "3,50", "T1", "KG", "0"))
            && expect("ecf_Pagamento", ecf.ecf_Pagamento("01", "DINHEIRO", "20,00"))
            && expect("ecf_FechaCupom", ecf.ecf_FechaCupom("OBRIGADO"))
            && expect("ecf_LeRegistrador", Tamrisk.readRegister(ecf, "020", total));
        if (ok) System.out.println("receipt total: " + Windows1252.decode(total, 30));
        return ok;
    }

    public static void main(String[] args) {
        if (args.length != 1) {
            System.err.println("usage: java Receipt DEVICE");
            System.exit(2);
        }
        boolean ok;
        try (Session session = Session.open(args[0])) {
            System.out.println("driver " + Tamrisk.versionText(session.ecf));
            ok = sell(session.ecf);
        } catch (UnsatisfiedLinkError | Session.OpenException e) {
            System.err.println(e.getMessage());
            ok = false;
        }
        System.exit(ok ? 0 : 1);
    }
}
