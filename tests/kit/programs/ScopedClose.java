// The try-with-resources block of Session.open closes the driver however it ends: normally, and
// by an exception thrown inside it; a refused open throws OpenException with the result.
// Usage: java ScopedClose DEVICE     (the plain simulated printer; exit 0 when every case holds)
import tamrisk.Session;
import tamrisk.Tamrisk;

public class ScopedClose {
    static int failures;

    static void expect(String what, int got, int want) {
        System.out.printf("%s %s: %s%n", got == want ? "ok  " : "FAIL", what, Tamrisk.describe(got));
        if (got != want) failures++;
    }

    public static void main(String[] args) {
        Tamrisk probe = Tamrisk.load();
        try (Session session = Session.open(args[0])) {
            expect("open inside the block", session.ecf.ecf_AbreGaveta(), Tamrisk.OK);
        }
        expect("closed after the block", probe.ecf_AbreGaveta(), Tamrisk.NOT_OPEN);
        try (Session session = Session.open(args[0])) {
            expect("open before the exception", session.ecf.ecf_AbreGaveta(), Tamrisk.OK);
            throw new IllegalStateException("the sale failed");
        } catch (IllegalStateException e) {
            System.out.println("caught: " + e.getMessage());
        }
        expect("closed after the exception", probe.ecf_AbreGaveta(), Tamrisk.NOT_OPEN);
        try (Session session = Session.open(args[0] + "-missing")) {
            expect("a refused open", session.ecf.ecf_AbreGaveta(), -1);
        } catch (Session.OpenException e) {
            expect("a refused open", e.result, Tamrisk.PORT_OPEN_FAILED);
        }
        System.exit(failures == 0 ? 0 : 1);
    }
}
