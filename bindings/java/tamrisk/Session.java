// The driver opened on a device for a try-with-resources block, which closes it however it ends.
//
//   try (Session session = Session.open("/dev/ttyUSB0")) {     // ecf_InicializaDLL
//       session.ecf.ecf_VendaItem(...);
//   }                                                           // ecf_FinalizaDLL
package tamrisk;

public final class Session implements AutoCloseable {
    /** The open driver; its exports under their own names. */
    public final Tamrisk ecf;

    private Session(Tamrisk ecf) {
        this.ecf = ecf;
    }

    /** Loads the library (Tamrisk.load()) and opens the driver on device. */
    public static Session open(String device) {
        return open(Tamrisk.load(), device);
    }

    /** Opens the driver of a loaded library on device; OpenException when it is not accepted. */
    public static Session open(Tamrisk ecf, String device) {
        int result = ecf.ecf_InicializaDLL(device);
        if (result != Tamrisk.OK) throw new OpenException(device, result);
        return new Session(ecf);
    }

    /** Closes the driver (ecf_FinalizaDLL). */
    @Override
    public void close() {
        ecf.ecf_FinalizaDLL();
    }

    /** The driver could not be opened: result is what ecf_InicializaDLL returned. */
    public static final class OpenException extends RuntimeException {
        private static final long serialVersionUID = 1L;
        public final int result;

        OpenException(String device, int result) {
            super("cannot open the printer on " + device + ": " + Tamrisk.describe(result));
            this.result = result;
        }
    }
}
