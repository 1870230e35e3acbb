// Java binding of the Tamrisk driver library, over JNA.
//
//   try (Session session = Session.open("/dev/ttyUSB0")) {   // ecf_InicializaDLL
//       Tamrisk ecf = session.ecf;
//       ecf.ecf_VendaItem("7891000100103", "CAFÉ", "1,000", "12,90", "T1", "UN", "0");
//       ...
//   }                                                         // ecf_FinalizaDLL
//
// Every export keeps its name and its arguments. Strings go to the library as zero-terminated
// Windows-1252 bytes (the printer's code page), whatever the JVM's own encoding. A text that cannot
// be sent as it was written (a character that Windows-1252 lacks, or a zero character, where the
// library would cut the text), or a null one, throws IllegalArgumentException naming the argument
// before anything is sent. Numbers
// are decimal texts, as the library expects, except ecf_CupomStub's integer. Results are ints:
// OK (33) when the printer accepted, one of the result codes below, or the printer's status byte.
// The buffers of ecf_VersaoDLL (256 bytes) and ecf_LeRegistrador (31 bytes: 30 of data and a zero)
// are byte arrays; versionText() and readRegister() wrap them. Calls from several threads take
// turns: the driver has one frame and one channel per process.
// Windows: Tamrisk.dll, stdcall on 32-bit (StdCallLibrary); Linux: libtamrisk.so.4, or failing
// that libtamrisk.so (the directory in jna.library.path or LD_LIBRARY_PATH). TAMRISK_LIBRARY or
// load(name) names another.
package tamrisk;

import com.sun.jna.DefaultTypeMapper;
import com.sun.jna.FunctionParameterContext;
import com.sun.jna.Library;
import com.sun.jna.Native;
import com.sun.jna.Platform;
import com.sun.jna.ToNativeContext;
import com.sun.jna.ToNativeConverter;
import com.sun.jna.win32.StdCallLibrary;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Proxy;
import java.util.ArrayList;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

public interface Tamrisk extends Library {
    /** ecf_InicializaDLL while open; the serial port was still held */
    int ALREADY_OPEN = 1;
    /** the driver is not open */
    int NOT_OPEN = 2;
    /** the serial port cannot be opened (missing, or held elsewhere) */
    int PORT_OPEN_FAILED = 3;
    /** the serial port cannot be configured */
    int PORT_CONFIG_FAILED = 4;
    /** the serial port is not open */
    int PORT_NOT_OPEN = 5;
    /** a transmission is still pending on the port */
    int TX_PENDING = 6;
    /** the frame or the expected reply exceeds the channel's limit */
    int BUFFER_LIMIT = 7;
    /** the printer holds CTS low; or the fiscal library refused the device */
    int CTS_TIMEOUT = 8;
    /** transmission error */
    int TX_ERROR = 9;
    /** the reply is incomplete or did not come in time */
    int REPLY_INCOMPLETE = 10;
    /** reception error */
    int RX_ERROR = 11;
    /** the port's queues cannot be purged */
    int PURGE_FAILED = 12;
    /** framing error on the line */
    int FRAMING_ERROR = 13;
    /** overrun error on the line */
    int OVERRUN_ERROR = 14;
    /** break detected on the line */
    int BREAK_DETECTED = 15;
    /** device error during the exchange */
    int DEVICE_ERROR = 16;
    /** receive buffer overflow */
    int RX_OVERFLOW = 17;
    /** parity error on the line */
    int PARITY_ERROR = 18;
    /** transmit buffer full */
    int TX_FULL = 19;
    /** a file cannot be opened or created; or no fiscal library loaded */
    int FILE_ERROR = 20;
    /** check layout: section missing or empty */
    int LAYOUT_SECTION = 21;
    /** check layout: "Valor" missing or malformed */
    int LAYOUT_VALOR = 22;
    /** check layout: "Extenso" missing or malformed */
    int LAYOUT_EXTENSO = 23;
    /** check layout: "Favorecido" missing or malformed */
    int LAYOUT_FAVORECIDO = 24;
    /** check layout: "Cidade" missing or malformed */
    int LAYOUT_CIDADE = 25;
    /** check layout: "Mensagem", "Mensagem2" or "Mensagem3" */
    int LAYOUT_MENSAGEM = 26;
    /** check layout: "Data" missing or malformed */
    int LAYOUT_DATA = 27;
    /** check layout: "eSpacamento", "ColBanco" or "ColConta" */
    int LAYOUT_SPACING = 28;
    /** a serial channel failure without a code of its own */
    int CHANNEL_FAILURE = 29;
    /** the printer answered '!', or the driver completed the operation */
    int OK = 33;

    int ecf_InicializaDLL(String device);
    int ecf_FinalizaDLL();
    int ecf_VersaoDLL(byte[] buffer);
    void ecf_LogSerial(String on);
    int ecf_ProximoTimeout(String seconds);
    int ecf_EstadoImpressora();
    int ecf_AbreGaveta();
    int ecf_LeSensor(String sensor);
    int ecf_AvancaLinhas(String lineCount);
    int ecf_LeRegistrador(String registerCode, byte[] registerContent);
    int ecf_VendaItem(String itemCode, String description, String quantity, String unitPrice, String taxRate, String unit, String option);
    int ecf_CancelaVenda(String saleNote);
    int ecf_CancelaCupom(String receiptNote);
    int ecf_FechaCupom(String closingNote);
    int ecf_Pagamento(String paymentForm, String paymentNote, String amount);
    int ecf_ImprimeCabecalho();
    int ecf_CargaCliche(String option, String clicheLine1, String clicheLine2, String clicheLine3, String clicheCode1, String clicheCode2);
    int ecf_IdComprador(String buyerLine1, String option, String buyerId, String buyerLine2, String buyerLine3);
    int ecf_CargaAliquota(String taxRateNumber, String taxRate);
    int ecf_CancelaItem(String itemNumber);
    int ecf_AcrescimoSubtotal(String surchargeNote, String amount);
    int ecf_DescontoSubtotal(String discountNote, String amount);
    int ecf_DescontoItem(String option, String discountNote, String amount);
    int ecf_ProgramaRelogio(String mode, String date, String time);
    int ecf_FormaPagamento(String paymentForm, String description);
    int ecf_DefineAliquota(String taxRateNumber, String taxRate, String option);
    int ecf_EspacamentoLinhas(String spacing);
    int ecf_CupomStub(int stubNumber);
    int ecf_Relatorio_XZ(String mode);
    int ecf_Propaganda(String text);
    int ecf_CargaNaoVinculado(String documentNumber, String description, String option);
    int ecf_VinculadoTEF(String firstNumber, String reference, String amount, String documentText, String secondNumber, String thirdNumber);
    int ecf_Autentica(String text);
    int ecf_NovoEstabelecimento(String establishmentId, String firstRegistration, String secondRegistration);
    int ecf_VinculadoCartao(String firstNumber, String reference, String cardCode, String amount, String documentText, String secondNumber, String thirdNumber);
    int ecf_Mecanismo(String mechanism);
    int ecf_EmiteNaoVinculado(String documentNumber, String text, String amount);
    int ecf_VinculadoNSeq(String sequenceNumber, String secondNumber, String text);
    int ecf_FinalizaRelatorio();
    int ecf_CortaPapel();
    int ecf_CMC7ToECF();
    int ecf_LinhasLivres(String lineCount, String text);
    int ecf_EjetarCheque();
    int ecf_Vinculado(String firstNumber, String reference, String amount, String detail, String option, String documentText, String secondNumber, String thirdNumber);
    int ecf_Rascunho(String text);
    int ecf_ContrasteTermico(String contrast);
    int ecf_CruzarCheque(String option, String crossLine1, String crossLine2, String crossLine3);
    int ecf_CodigoBarras(String option, String barcode);
    int ecf_PropagandaEx(String text);
    int ecf_ChancelarCheque(String firstNumber, String secondNumber, String text);
    int ecf_LeECF(String mode, String rangeStart, String rangeEnd, String option, String capturePath);
    int ecf_Velmora(String commandText, String capturePath);
    int ecf_LeCMC7(String capturePath);
    int ecf_ImprimeCheque(String amount, String amountInWords, String payee, String message, String city, String date, String note, String section, String layoutPath);
    int ecf_ImprimeCheque2(String amount, String amountInWords, String payee, String message, String message2, String message3, String city, String date, String note, String section, String bankName, String holderName, String checkNumber, String branch, String account, String layoutPath);

    /** The exports with the standard calling convention, for 32-bit Windows. */
    interface StdCall extends Tamrisk, StdCallLibrary {
    }

    /** Loads the library: the file TAMRISK_LIBRARY names, or else the first of candidates()
     *  that loads. UnsatisfiedLinkError, with a one-line message saying what was looked for
     *  where, when none can be loaded. */
    static Tamrisk load() {
        return load(candidates());
    }

    /** Loads the library of that name or path, with strings sent in Windows-1252. */
    static Tamrisk load(String name) {
        return load(Collections.singletonList(name));
    }

    /** The library files to try, in order: the one TAMRISK_LIBRARY names (alone: a wrong path is
     *  reported, never passed over); otherwise the package's own copy, then the library's names
     *  on the loader's search path: the runtime name first (all an application that ships the
     *  library needs), then the development link's name (a build tree). On Windows both are
     *  Tamrisk.dll. */
    static List<String> candidates() {
        String path = System.getenv("TAMRISK_LIBRARY");
        if (path != null && !path.isEmpty()) return Collections.singletonList(path);
        List<String> files = new ArrayList<>(Loading.packagedLibrary());
        files.addAll(Loading.names());
        return files;
    }

    /** Loads the first of files that loads, or throws the one-line UnsatisfiedLinkError naming
     *  the first. */
    static Tamrisk load(List<String> files) {
        UnsatisfiedLinkError cause = null;
        for (String file : files) {
            try {
                return loadMapped(file);
            } catch (UnsatisfiedLinkError e) {
                if (cause == null) cause = e;
            }
        }
        UnsatisfiedLinkError error = new UnsatisfiedLinkError(Loading.notFound(files.get(0)));
        error.initCause(cause);
        throw error;
    }

    /** Loads the library of that name or path, with strings sent in Windows-1252. */
    static Tamrisk loadMapped(String name) {
        DefaultTypeMapper strings = new DefaultTypeMapper();
        strings.addToNativeConverter(String.class, new ToNativeConverter() {
            @Override
            public Object toNative(Object value, ToNativeContext context) {
                String argument = null;
                if (context instanceof FunctionParameterContext) {
                    FunctionParameterContext call = (FunctionParameterContext) context;
                    argument = Parameters.name(call.getFunction().getName(),
                                               call.getParameterIndex());
                }
                return Windows1252.encode((String) value, argument);
            }

            @Override
            public Class<?> nativeType() {
                return byte[].class;
            }
        });
        Map<String, Object> options = new HashMap<>();
        options.put(Library.OPTION_TYPE_MAPPER, strings);
        Tamrisk library = Platform.isWindows() ? Native.load(name, StdCall.class, options)
                                               : Native.load(name, Tamrisk.class, options);
        return refusingNull(library);
    }

    /** The library behind a check that no text is null: JNA would pass null as a null pointer
     *  without asking the converter, and the library would take it as an empty text. */
    static Tamrisk refusingNull(Tamrisk library) {
        return (Tamrisk) Proxy.newProxyInstance(Tamrisk.class.getClassLoader(),
            new Class<?>[] {Tamrisk.class}, (proxy, method, args) -> {
                Class<?>[] types = method.getParameterTypes();
                for (int i = 0; args != null && i < args.length; i++) {
                    if (args[i] == null && types[i] == String.class) {
                        throw new IllegalArgumentException(Parameters.name(method.getName(), i)
                            + ": null text; nothing was sent");
                    }
                }
                try {
                    return method.invoke(library, args);
                } catch (InvocationTargetException e) {
                    throw e.getCause();
                }
            });
    }

    /** The driver's version text. */
    static String versionText(Tamrisk ecf) {
        byte[] buffer = new byte[256];
        ecf.ecf_VersaoDLL(buffer);
        int end = 0;
        while (end < buffer.length && buffer[end] != 0) end++;
        return Windows1252.decode(buffer, end);
    }

    /** Reads a register into data (30 bytes, whole, zeros included); returns the result. */
    static int readRegister(Tamrisk ecf, String registerCode, byte[] data) {
        byte[] buffer = new byte[31];
        int result = ecf.ecf_LeRegistrador(registerCode, buffer);
        System.arraycopy(buffer, 0, data, 0, 30);
        return result;
    }

    /** "OK (33)", "NOT_OPEN (2)", or "printer status N" for a status byte passed through. */
    static String describe(int result) {
        switch (result) {
        case 1: return "ALREADY_OPEN (1)";
        case 2: return "NOT_OPEN (2)";
        case 3: return "PORT_OPEN_FAILED (3)";
        case 4: return "PORT_CONFIG_FAILED (4)";
        case 5: return "PORT_NOT_OPEN (5)";
        case 6: return "TX_PENDING (6)";
        case 7: return "BUFFER_LIMIT (7)";
        case 8: return "CTS_TIMEOUT (8)";
        case 9: return "TX_ERROR (9)";
        case 10: return "REPLY_INCOMPLETE (10)";
        case 11: return "RX_ERROR (11)";
        case 12: return "PURGE_FAILED (12)";
        case 13: return "FRAMING_ERROR (13)";
        case 14: return "OVERRUN_ERROR (14)";
        case 15: return "BREAK_DETECTED (15)";
        case 16: return "DEVICE_ERROR (16)";
        case 17: return "RX_OVERFLOW (17)";
        case 18: return "PARITY_ERROR (18)";
        case 19: return "TX_FULL (19)";
        case 20: return "FILE_ERROR (20)";
        case 21: return "LAYOUT_SECTION (21)";
        case 22: return "LAYOUT_VALOR (22)";
        case 23: return "LAYOUT_EXTENSO (23)";
        case 24: return "LAYOUT_FAVORECIDO (24)";
        case 25: return "LAYOUT_CIDADE (25)";
        case 26: return "LAYOUT_MENSAGEM (26)";
        case 27: return "LAYOUT_DATA (27)";
        case 28: return "LAYOUT_SPACING (28)";
        case 29: return "CHANNEL_FAILURE (29)";
        case 33: return "OK (33)";
        default: return "printer status " + result;
        }
    }
}
