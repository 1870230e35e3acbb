// Tamrisk: driver library for Brazilian fiscal receipt printers (ECF).
// The 55 exports for C# (.NET Framework, .NET and Mono) and the result codes as an enum.
//
// Windows: Tamrisk.dll with the standard calling convention; Linux: libtamrisk.so with the C one.
// CallingConvention.Winapi is exactly that: stdcall on 32-bit Windows, the platform's C convention
// elsewhere. Texts go to the library as zero-terminated Windows-1252 bytes (the printer's code
// page), whatever the machine's own code page. A text that cannot be sent as it was written (a
// character that Windows-1252 lacks, or a zero character, where the library would cut the text)
// throws ArgumentException naming the argument before anything is sent; so does a null text.
// Every printer command returns an EcfResult: EcfResult.Ok (33) when it was accepted, one of the
// driver's own codes, or the printer's status byte (a value without a name). Calls from several
// threads take turns. Ecf.Open(device) gives an IDisposable for a using block that closes the
// driver however it ends.
using System;
using System.Runtime.InteropServices;

namespace Tamrisk
{
    /// <summary>The driver's result codes; any other value is the printer's status byte.</summary>
    public enum EcfResult
    {
        /// <summary>ecf_InicializaDLL while open; the serial port was still held</summary>
        AlreadyOpen = 1,
        /// <summary>the driver is not open</summary>
        NotOpen = 2,
        /// <summary>the serial port cannot be opened (missing, or held elsewhere)</summary>
        PortOpenFailed = 3,
        /// <summary>the serial port cannot be configured</summary>
        PortConfigFailed = 4,
        /// <summary>the serial port is not open</summary>
        PortNotOpen = 5,
        /// <summary>a transmission is still pending on the port</summary>
        TxPending = 6,
        /// <summary>the frame or the expected reply exceeds the channel's limit</summary>
        BufferLimit = 7,
        /// <summary>the printer holds CTS low; or the fiscal library refused the device</summary>
        CtsTimeout = 8,
        /// <summary>transmission error</summary>
        TxError = 9,
        /// <summary>the reply is incomplete or did not come in time</summary>
        ReplyIncomplete = 10,
        /// <summary>reception error</summary>
        RxError = 11,
        /// <summary>the port's queues cannot be purged</summary>
        PurgeFailed = 12,
        /// <summary>framing error on the line</summary>
        FramingError = 13,
        /// <summary>overrun error on the line</summary>
        OverrunError = 14,
        /// <summary>break detected on the line</summary>
        BreakDetected = 15,
        /// <summary>device error during the exchange</summary>
        DeviceError = 16,
        /// <summary>receive buffer overflow</summary>
        RxOverflow = 17,
        /// <summary>parity error on the line</summary>
        ParityError = 18,
        /// <summary>transmit buffer full</summary>
        TxFull = 19,
        /// <summary>a file cannot be opened or created; or no fiscal library loaded</summary>
        FileError = 20,
        /// <summary>check layout: section missing or empty</summary>
        LayoutSection = 21,
        /// <summary>check layout: "Valor" missing or malformed</summary>
        LayoutValor = 22,
        /// <summary>check layout: "Extenso" missing or malformed</summary>
        LayoutExtenso = 23,
        /// <summary>check layout: "Favorecido" missing or malformed</summary>
        LayoutFavorecido = 24,
        /// <summary>check layout: "Cidade" missing or malformed</summary>
        LayoutCidade = 25,
        /// <summary>check layout: "Mensagem", "Mensagem2" or "Mensagem3"</summary>
        LayoutMensagem = 26,
        /// <summary>check layout: "Data" missing or malformed</summary>
        LayoutData = 27,
        /// <summary>check layout: "eSpacamento", "ColBanco" or "ColConta"</summary>
        LayoutSpacing = 28,
        /// <summary>a serial channel failure without a code of its own</summary>
        ChannelFailure = 29,
        /// <summary>the printer answered '!', or the driver completed the operation</summary>
        Ok = 33,
    }

    /// <summary>Texts as zero-terminated Windows-1252 bytes, without depending on the runtime's
    /// code page support (Mono and .NET need extra assemblies or providers for it).</summary>
    public sealed class Ansi1252 : ICustomMarshaler
    {
        // Unicode characters of the bytes 0x80..0x9F; the bytes 0xA0..0xFF are Latin-1. The five
        // bytes Windows-1252 leaves undefined read as the control characters of the same number.
        static readonly char[] High = {
            '\u20AC', '\u0081', '\u201A', '\u0192', '\u201E', '\u2026', '\u2020', '\u2021',
            '\u02C6', '\u2030', '\u0160', '\u2039', '\u0152', '\u008D', '\u017D', '\u008F',
            '\u0090', '\u2018', '\u2019', '\u201C', '\u201D', '\u2022', '\u2013', '\u2014',
            '\u02DC', '\u2122', '\u0161', '\u203A', '\u0153', '\u009D', '\u017E', '\u0178',
        };
        // One marshaler per parameter name (the cookie), which the messages name.
        static readonly System.Collections.Generic.Dictionary<string, Ansi1252> Instances =
            new System.Collections.Generic.Dictionary<string, Ansi1252>();
        readonly string argument;
        Ansi1252(string argument) { this.argument = argument; }
        public static ICustomMarshaler GetInstance(string cookie)
        {
            lock (Instances)
            {
                Ansi1252 instance;
                if (!Instances.TryGetValue(cookie ?? "", out instance))
                    Instances[cookie ?? ""] = instance = new Ansi1252(cookie);
                return instance;
            }
        }

        /// <summary>The Windows-1252 bytes of text and a terminating zero. Throws
        /// ArgumentException for a character Windows-1252 lacks (its five undefined places
        /// included) and for a zero character, where the library would cut the text.</summary>
        public static byte[] Encode(string text) { return Encode(text, null); }
        /// <summary>The same, with the argument's name (from the header) in the message; a null
        /// text is refused as well (the library takes no null text).</summary>
        public static byte[] Encode(string text, string argument)
        {
            string where = string.IsNullOrEmpty(argument) ? "" : argument + ": ";
            if (text == null)
                throw new ArgumentException(where + "null text; nothing was sent");
            var bytes = new byte[text.Length + 1];
            for (int i = 0; i < text.Length; i++)
            {
                char c = text[i];
                int b;
                if (c >= 0x80 && c < 0xA0) b = -1;  // C1 controls: no Windows-1252 character
                else if (c <= 0xFF) b = c;
                else
                {
                    int index = Array.IndexOf(High, c);
                    b = index < 0 ? -1 : 0x80 + index;
                }
                if (b < 0)
                {
                    // A character outside the basic plane is named by its code point.
                    int code = char.IsHighSurrogate(c) && i + 1 < text.Length &&
                               char.IsLowSurrogate(text[i + 1])
                        ? char.ConvertToUtf32(c, text[i + 1]) : c;
                    throw new ArgumentException(string.Format(
                        "{0}character U+{1:X4} at position {2} has no Windows-1252 byte; " +
                        "nothing was sent", where, code, i));
                }
                if (b == 0)
                    throw new ArgumentException(string.Format(
                        "{0}zero character at position {1}: the library would cut the text there; " +
                        "nothing was sent", where, i));
                bytes[i] = (byte)b;
            }
            return bytes;
        }

        /// <summary>ArgumentException for a null text, naming the argument; nothing is sent.</summary>
        public static void RefuseNull(string text, string argument)
        {
            if (text == null) throw new ArgumentException(argument + ": null text; nothing was sent");
        }
        /// <summary>The text of count Windows-1252 bytes, zeros included; never throws.</summary>
        public static string Decode(byte[] bytes, int count)
        {
            var chars = new char[count];
            for (int i = 0; i < count; i++)
            {
                byte b = bytes[i];
                chars[i] = b >= 0x80 && b < 0xA0 ? High[b - 0x80] : (char)b;
            }
            return new string(chars);
        }

        /// <summary>The text of zero-terminated Windows-1252 bytes (all of them without a
        /// zero); never throws.</summary>
        public static string Decode(byte[] bytes)
        {
            int count = Array.IndexOf(bytes, (byte)0);
            return Decode(bytes, count < 0 ? bytes.Length : count);
        }

        public IntPtr MarshalManagedToNative(object managed)
        {
            byte[] bytes = Encode((string)managed, argument);
            IntPtr native = Marshal.AllocHGlobal(bytes.Length);
            Marshal.Copy(bytes, 0, native, bytes.Length);
            return native;
        }

        public void CleanUpNativeData(IntPtr native) { Marshal.FreeHGlobal(native); }
        public object MarshalNativeToManaged(IntPtr native) { throw new NotSupportedException(); }
        public void CleanUpManagedData(object managed) { }
        public int GetNativeDataSize() { return -1; }
    }

    /// <summary>The open driver, from Ecf.Open; Dispose closes it (ecf_FinalizaDLL).</summary>
    public sealed class EcfSession : IDisposable
    {
        bool open = true;
        internal EcfSession() { }
        public void Dispose()
        {
            if (!open) return;
            open = false;
            Ecf.ecf_FinalizaDLL();
        }
    }
    /// <summary>Ecf.Open could not open the driver: Result is what ecf_InicializaDLL returned.</summary>
    public sealed class EcfOpenException : Exception
    {
        public readonly EcfResult Result;
        public EcfOpenException(string device, EcfResult result)
            : base("cannot open the printer on " + device + ": " + Ecf.Describe(result))
        {
            Result = result;
        }
    }
    /// <summary>The exports under their own names, with their parameters in the library's order.</summary>
    public static class Ecf
    {
        /// <summary>Tamrisk.dll on Windows; libtamrisk.so on Linux.</summary>
        public const string Library = "tamrisk";

        /// <summary>The driver's version text; DllNotFoundException with a one-line message
        /// saying what was looked for where when the library cannot be loaded.</summary>
        public static string Version()
        {
            var buffer = new byte[256];
            try
            {
                ecf_VersaoDLL(buffer);
            }
            catch (DllNotFoundException e)
            {
                bool windows = Environment.OSVersion.Platform == PlatformID.Win32NT;
                throw new DllNotFoundException(windows
                    ? "Tamrisk library Tamrisk.dll not found in the program's folder, the " +
                      "system folders or PATH; run the installer, or put Tamrisk.dll beside the " +
                      "program, or add its folder to PATH (and build the program for x86)"
                    : "Tamrisk library libtamrisk.so not found in LD_LIBRARY_PATH or the " +
                      "system's library folders; install the tamrisk package, or add the " +
                      "library's folder to LD_LIBRARY_PATH", e);
            }
            return Ansi1252.Decode(buffer);
        }
        /// <summary>Loads the library (see Version) and opens the driver on device, for a using
        /// block that closes it (ecf_FinalizaDLL) however it ends; EcfOpenException when the
        /// open is not accepted.</summary>
        public static EcfSession Open(string device)
        {
            Version();
            EcfResult result = ecf_InicializaDLL(device);
            if (result != EcfResult.Ok) throw new EcfOpenException(device, result);
            return new EcfSession();
        }

        /// <summary>Reads a register: the result, and its 30 bytes as they came (zeros
        /// included) in data.</summary>
        public static EcfResult ReadRegister(string registerCode, out byte[] data)
        {
            var buffer = new byte[31];
            EcfResult result = ecf_LeRegistrador(registerCode, buffer);
            data = new byte[30];
            Array.Copy(buffer, data, 30);
            return result;
        }

        /// <summary>Reads a register: the result, and the text of its 30 bytes in text.</summary>
        public static EcfResult ReadRegister(string registerCode, out string text)
        {
            byte[] data;
            EcfResult result = ReadRegister(registerCode, out data);
            text = Ansi1252.Decode(data, data.Length);
            return result;
        }

        /// <summary>"Ok (33)", "NotOpen (2)", or "printer status N" for a status byte.</summary>
        public static string Describe(EcfResult result) { return Describe((int)result); }
        /// <summary>"Ok (33)", "NotOpen (2)", or "printer status N" for a status byte.</summary>
        public static string Describe(int result)
        {
            return Enum.IsDefined(typeof(EcfResult), result)
                ? string.Format("{0} ({1})", (EcfResult)result, result)
                : "printer status " + result;
        }

        // A null text never reaches the library (the runtime would pass it as a null pointer
        // without asking the marshaler): each export checks its texts, then calls the library.
        public static EcfResult ecf_InicializaDLL(string device)
        {
            Ansi1252.RefuseNull(device, "device");
            return Native.ecf_InicializaDLL(device);
        }

        public static EcfResult ecf_FinalizaDLL()
        {
            return Native.ecf_FinalizaDLL();
        }

        public static EcfResult ecf_VersaoDLL(byte[] buffer)
        {
            return Native.ecf_VersaoDLL(buffer);
        }

        public static void ecf_LogSerial(string on)
        {
            Ansi1252.RefuseNull(on, "on");
            Native.ecf_LogSerial(on);
        }

        public static EcfResult ecf_ProximoTimeout(string seconds)
        {
            Ansi1252.RefuseNull(seconds, "seconds");
            return Native.ecf_ProximoTimeout(seconds);
        }

        public static EcfResult ecf_EstadoImpressora()
        {
            return Native.ecf_EstadoImpressora();
        }

        public static EcfResult ecf_AbreGaveta()
        {
            return Native.ecf_AbreGaveta();
        }

        public static EcfResult ecf_LeSensor(string sensor)
        {
            Ansi1252.RefuseNull(sensor, "sensor");
            return Native.ecf_LeSensor(sensor);
        }

        public static EcfResult ecf_AvancaLinhas(string lineCount)
        {
            Ansi1252.RefuseNull(lineCount, "line_count");
            return Native.ecf_AvancaLinhas(lineCount);
        }

        public static EcfResult ecf_LeRegistrador(string registerCode, byte[] registerContent)
        {
            Ansi1252.RefuseNull(registerCode, "register_code");
            return Native.ecf_LeRegistrador(registerCode, registerContent);
        }

        public static EcfResult ecf_VendaItem(string itemCode, string description, string quantity, string unitPrice, string taxRate, string unit, string option)
        {
            Ansi1252.RefuseNull(itemCode, "item_code");
            Ansi1252.RefuseNull(description, "description");
            Ansi1252.RefuseNull(quantity, "quantity");
            Ansi1252.RefuseNull(unitPrice, "unit_price");
            Ansi1252.RefuseNull(taxRate, "tax_rate");
            Ansi1252.RefuseNull(unit, "unit");
            Ansi1252.RefuseNull(option, "option");
            return Native.ecf_VendaItem(itemCode, description, quantity, unitPrice, taxRate, unit, option);
        }

        public static EcfResult ecf_CancelaVenda(string saleNote)
        {
            Ansi1252.RefuseNull(saleNote, "sale_note");
            return Native.ecf_CancelaVenda(saleNote);
        }

        public static EcfResult ecf_CancelaCupom(string receiptNote)
        {
            Ansi1252.RefuseNull(receiptNote, "receipt_note");
            return Native.ecf_CancelaCupom(receiptNote);
        }

        public static EcfResult ecf_FechaCupom(string closingNote)
        {
            Ansi1252.RefuseNull(closingNote, "closing_note");
            return Native.ecf_FechaCupom(closingNote);
        }

        public static EcfResult ecf_Pagamento(string paymentForm, string paymentNote, string amount)
        {
            Ansi1252.RefuseNull(paymentForm, "payment_form");
            Ansi1252.RefuseNull(paymentNote, "payment_note");
            Ansi1252.RefuseNull(amount, "amount");
            return Native.ecf_Pagamento(paymentForm, paymentNote, amount);
        }

        public static EcfResult ecf_ImprimeCabecalho()
        {
            return Native.ecf_ImprimeCabecalho();
        }

        public static EcfResult ecf_CargaCliche(string option, string clicheLine1, string clicheLine2, string clicheLine3, string clicheCode1, string clicheCode2)
        {
            Ansi1252.RefuseNull(option, "option");
            Ansi1252.RefuseNull(clicheLine1, "cliche_line1");
            Ansi1252.RefuseNull(clicheLine2, "cliche_line2");
            Ansi1252.RefuseNull(clicheLine3, "cliche_line3");
            Ansi1252.RefuseNull(clicheCode1, "cliche_code1");
            Ansi1252.RefuseNull(clicheCode2, "cliche_code2");
            return Native.ecf_CargaCliche(option, clicheLine1, clicheLine2, clicheLine3, clicheCode1, clicheCode2);
        }

        public static EcfResult ecf_IdComprador(string buyerLine1, string option, string buyerId, string buyerLine2, string buyerLine3)
        {
            Ansi1252.RefuseNull(buyerLine1, "buyer_line1");
            Ansi1252.RefuseNull(option, "option");
            Ansi1252.RefuseNull(buyerId, "buyer_id");
            Ansi1252.RefuseNull(buyerLine2, "buyer_line2");
            Ansi1252.RefuseNull(buyerLine3, "buyer_line3");
            return Native.ecf_IdComprador(buyerLine1, option, buyerId, buyerLine2, buyerLine3);
        }

        public static EcfResult ecf_CargaAliquota(string taxRateNumber, string taxRate)
        {
            Ansi1252.RefuseNull(taxRateNumber, "tax_rate_number");
            Ansi1252.RefuseNull(taxRate, "tax_rate");
            return Native.ecf_CargaAliquota(taxRateNumber, taxRate);
        }

        public static EcfResult ecf_CancelaItem(string itemNumber)
        {
            Ansi1252.RefuseNull(itemNumber, "item_number");
            return Native.ecf_CancelaItem(itemNumber);
        }

        public static EcfResult ecf_AcrescimoSubtotal(string surchargeNote, string amount)
        {
            Ansi1252.RefuseNull(surchargeNote, "surcharge_note");
            Ansi1252.RefuseNull(amount, "amount");
            return Native.ecf_AcrescimoSubtotal(surchargeNote, amount);
        }

        public static EcfResult ecf_DescontoSubtotal(string discountNote, string amount)
        {
            Ansi1252.RefuseNull(discountNote, "discount_note");
            Ansi1252.RefuseNull(amount, "amount");
            return Native.ecf_DescontoSubtotal(discountNote, amount);
        }

        public static EcfResult ecf_DescontoItem(string option, string discountNote, string amount)
        {
            Ansi1252.RefuseNull(option, "option");
            Ansi1252.RefuseNull(discountNote, "discount_note");
            Ansi1252.RefuseNull(amount, "amount");
            return Native.ecf_DescontoItem(option, discountNote, amount);
        }

        public static EcfResult ecf_ProgramaRelogio(string mode, string date, string time)
        {
            Ansi1252.RefuseNull(mode, "mode");
            Ansi1252.RefuseNull(date, "date");
            Ansi1252.RefuseNull(time, "time");
            return Native.ecf_ProgramaRelogio(mode, date, time);
        }

        public static EcfResult ecf_FormaPagamento(string paymentForm, string description)
        {
            Ansi1252.RefuseNull(paymentForm, "payment_form");
            Ansi1252.RefuseNull(description, "description");
            return Native.ecf_FormaPagamento(paymentForm, description);
        }

        public static EcfResult ecf_DefineAliquota(string taxRateNumber, string taxRate, string option)
        {
            Ansi1252.RefuseNull(taxRateNumber, "tax_rate_number");
            Ansi1252.RefuseNull(taxRate, "tax_rate");
            Ansi1252.RefuseNull(option, "option");
            return Native.ecf_DefineAliquota(taxRateNumber, taxRate, option);
        }

        public static EcfResult ecf_EspacamentoLinhas(string spacing)
        {
            Ansi1252.RefuseNull(spacing, "spacing");
            return Native.ecf_EspacamentoLinhas(spacing);
        }

        public static EcfResult ecf_CupomStub(int stubNumber)
        {
            return Native.ecf_CupomStub(stubNumber);
        }

        public static EcfResult ecf_Relatorio_XZ(string mode)
        {
            Ansi1252.RefuseNull(mode, "mode");
            return Native.ecf_Relatorio_XZ(mode);
        }

        public static EcfResult ecf_Propaganda(string text)
        {
            Ansi1252.RefuseNull(text, "text");
            return Native.ecf_Propaganda(text);
        }

        public static EcfResult ecf_CargaNaoVinculado(string documentNumber, string description, string option)
        {
            Ansi1252.RefuseNull(documentNumber, "document_number");
            Ansi1252.RefuseNull(description, "description");
            Ansi1252.RefuseNull(option, "option");
            return Native.ecf_CargaNaoVinculado(documentNumber, description, option);
        }

        public static EcfResult ecf_VinculadoTEF(string firstNumber, string reference, string amount, string documentText, string secondNumber, string thirdNumber)
        {
            Ansi1252.RefuseNull(firstNumber, "first_number");
            Ansi1252.RefuseNull(reference, "reference");
            Ansi1252.RefuseNull(amount, "amount");
            Ansi1252.RefuseNull(documentText, "document_text");
            Ansi1252.RefuseNull(secondNumber, "second_number");
            Ansi1252.RefuseNull(thirdNumber, "third_number");
            return Native.ecf_VinculadoTEF(firstNumber, reference, amount, documentText, secondNumber, thirdNumber);
        }

        public static EcfResult ecf_Autentica(string text)
        {
            Ansi1252.RefuseNull(text, "text");
            return Native.ecf_Autentica(text);
        }

        public static EcfResult ecf_NovoEstabelecimento(string establishmentId, string firstRegistration, string secondRegistration)
        {
            Ansi1252.RefuseNull(establishmentId, "establishment_id");
            Ansi1252.RefuseNull(firstRegistration, "first_registration");
            Ansi1252.RefuseNull(secondRegistration, "second_registration");
            return Native.ecf_NovoEstabelecimento(establishmentId, firstRegistration, secondRegistration);
        }

        public static EcfResult ecf_VinculadoCartao(string firstNumber, string reference, string cardCode, string amount, string documentText, string secondNumber, string thirdNumber)
        {
            Ansi1252.RefuseNull(firstNumber, "first_number");
            Ansi1252.RefuseNull(reference, "reference");
            Ansi1252.RefuseNull(cardCode, "card_code");
            Ansi1252.RefuseNull(amount, "amount");
            Ansi1252.RefuseNull(documentText, "document_text");
            Ansi1252.RefuseNull(secondNumber, "second_number");
            Ansi1252.RefuseNull(thirdNumber, "third_number");
            return Native.ecf_VinculadoCartao(firstNumber, reference, cardCode, amount, documentText, secondNumber, thirdNumber);
        }

        public static EcfResult ecf_Mecanismo(string mechanism)
        {
            Ansi1252.RefuseNull(mechanism, "mechanism");
            return Native.ecf_Mecanismo(mechanism);
        }

        public static EcfResult ecf_EmiteNaoVinculado(string documentNumber, string text, string amount)
        {
            Ansi1252.RefuseNull(documentNumber, "document_number");
            Ansi1252.RefuseNull(text, "text");
            Ansi1252.RefuseNull(amount, "amount");
            return Native.ecf_EmiteNaoVinculado(documentNumber, text, amount);
        }

        public static EcfResult ecf_VinculadoNSeq(string sequenceNumber, string secondNumber, string text)
        {
            Ansi1252.RefuseNull(sequenceNumber, "sequence_number");
            Ansi1252.RefuseNull(secondNumber, "second_number");
            Ansi1252.RefuseNull(text, "text");
            return Native.ecf_VinculadoNSeq(sequenceNumber, secondNumber, text);
        }

        public static EcfResult ecf_FinalizaRelatorio()
        {
            return Native.ecf_FinalizaRelatorio();
        }

        public static EcfResult ecf_CortaPapel()
        {
            return Native.ecf_CortaPapel();
        }

        public static EcfResult ecf_CMC7ToECF()
        {
            return Native.ecf_CMC7ToECF();
        }

        public static EcfResult ecf_LinhasLivres(string lineCount, string text)
        {
            Ansi1252.RefuseNull(lineCount, "line_count");
            Ansi1252.RefuseNull(text, "text");
            return Native.ecf_LinhasLivres(lineCount, text);
        }

        public static EcfResult ecf_EjetarCheque()
        {
            return Native.ecf_EjetarCheque();
        }

        public static EcfResult ecf_Vinculado(string firstNumber, string reference, string amount, string detail, string option, string documentText, string secondNumber, string thirdNumber)
        {
            Ansi1252.RefuseNull(firstNumber, "first_number");
            Ansi1252.RefuseNull(reference, "reference");
            Ansi1252.RefuseNull(amount, "amount");
            Ansi1252.RefuseNull(detail, "detail");
            Ansi1252.RefuseNull(option, "option");
            Ansi1252.RefuseNull(documentText, "document_text");
            Ansi1252.RefuseNull(secondNumber, "second_number");
            Ansi1252.RefuseNull(thirdNumber, "third_number");
            return Native.ecf_Vinculado(firstNumber, reference, amount, detail, option, documentText, secondNumber, thirdNumber);
        }

        public static EcfResult ecf_Rascunho(string text)
        {
            Ansi1252.RefuseNull(text, "text");
            return Native.ecf_Rascunho(text);
        }

        public static EcfResult ecf_ContrasteTermico(string contrast)
        {
            Ansi1252.RefuseNull(contrast, "contrast");
            return Native.ecf_ContrasteTermico(contrast);
        }

        public static EcfResult ecf_CruzarCheque(string option, string crossLine1, string crossLine2, string crossLine3)
        {
            Ansi1252.RefuseNull(option, "option");
            Ansi1252.RefuseNull(crossLine1, "cross_line1");
            Ansi1252.RefuseNull(crossLine2, "cross_line2");
            Ansi1252.RefuseNull(crossLine3, "cross_line3");
            return Native.ecf_CruzarCheque(option, crossLine1, crossLine2, crossLine3);
        }

        public static EcfResult ecf_CodigoBarras(string option, string barcode)
        {
            Ansi1252.RefuseNull(option, "option");
            Ansi1252.RefuseNull(barcode, "barcode");
            return Native.ecf_CodigoBarras(option, barcode);
        }

        public static EcfResult ecf_PropagandaEx(string text)
        {
            Ansi1252.RefuseNull(text, "text");
            return Native.ecf_PropagandaEx(text);
        }

        public static EcfResult ecf_ChancelarCheque(string firstNumber, string secondNumber, string text)
        {
            Ansi1252.RefuseNull(firstNumber, "first_number");
            Ansi1252.RefuseNull(secondNumber, "second_number");
            Ansi1252.RefuseNull(text, "text");
            return Native.ecf_ChancelarCheque(firstNumber, secondNumber, text);
        }

        public static EcfResult ecf_LeECF(string mode, string rangeStart, string rangeEnd, string option, string capturePath)
        {
            Ansi1252.RefuseNull(mode, "mode");
            Ansi1252.RefuseNull(rangeStart, "range_start");
            Ansi1252.RefuseNull(rangeEnd, "range_end");
            Ansi1252.RefuseNull(option, "option");
            Ansi1252.RefuseNull(capturePath, "capture_path");
            return Native.ecf_LeECF(mode, rangeStart, rangeEnd, option, capturePath);
        }

        public static EcfResult ecf_Velmora(string commandText, string capturePath)
        {
            Ansi1252.RefuseNull(commandText, "command_text");
            Ansi1252.RefuseNull(capturePath, "capture_path");
            return Native.ecf_Velmora(commandText, capturePath);
        }

        public static EcfResult ecf_LeCMC7(string capturePath)
        {
            Ansi1252.RefuseNull(capturePath, "capture_path");
            return Native.ecf_LeCMC7(capturePath);
        }

        public static EcfResult ecf_ImprimeCheque(string amount, string amountInWords, string payee, string message, string city, string date, string note, string section, string layoutPath)
        {
            Ansi1252.RefuseNull(amount, "amount");
            Ansi1252.RefuseNull(amountInWords, "amount_in_words");
            Ansi1252.RefuseNull(payee, "payee");
            Ansi1252.RefuseNull(message, "message");
            Ansi1252.RefuseNull(city, "city");
            Ansi1252.RefuseNull(date, "date");
            Ansi1252.RefuseNull(note, "note");
            Ansi1252.RefuseNull(section, "section");
            Ansi1252.RefuseNull(layoutPath, "layout_path");
            return Native.ecf_ImprimeCheque(amount, amountInWords, payee, message, city, date, note, section, layoutPath);
        }

        public static EcfResult ecf_ImprimeCheque2(string amount, string amountInWords, string payee, string message, string message2, string message3, string city, string date, string note, string section, string bankName, string holderName, string checkNumber, string branch, string account, string layoutPath)
        {
            Ansi1252.RefuseNull(amount, "amount");
            Ansi1252.RefuseNull(amountInWords, "amount_in_words");
            Ansi1252.RefuseNull(payee, "payee");
            Ansi1252.RefuseNull(message, "message");
            Ansi1252.RefuseNull(message2, "message2");
            Ansi1252.RefuseNull(message3, "message3");
            Ansi1252.RefuseNull(city, "city");
            Ansi1252.RefuseNull(date, "date");
            Ansi1252.RefuseNull(note, "note");
            Ansi1252.RefuseNull(section, "section");
            Ansi1252.RefuseNull(bankName, "bank_name");
            Ansi1252.RefuseNull(holderName, "holder_name");
            Ansi1252.RefuseNull(checkNumber, "check_number");
            Ansi1252.RefuseNull(branch, "branch");
            Ansi1252.RefuseNull(account, "account");
            Ansi1252.RefuseNull(layoutPath, "layout_path");
            return Native.ecf_ImprimeCheque2(amount, amountInWords, payee, message, message2, message3, city, date, note, section, bankName, holderName, checkNumber, branch, account, layoutPath);
        }
        static class Native
        {
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_InicializaDLL(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "device")] string device);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_FinalizaDLL();
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_VersaoDLL(
                byte[] buffer);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern void ecf_LogSerial(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "on")] string on);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_ProximoTimeout(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "seconds")] string seconds);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_EstadoImpressora();
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_AbreGaveta();
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_LeSensor(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "sensor")] string sensor);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_AvancaLinhas(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "line_count")] string lineCount);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_LeRegistrador(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "register_code")] string registerCode,
                byte[] registerContent);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_VendaItem(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "item_code")] string itemCode,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "description")] string description,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "quantity")] string quantity,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "unit_price")] string unitPrice,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "tax_rate")] string taxRate,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "unit")] string unit,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "option")] string option);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_CancelaVenda(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "sale_note")] string saleNote);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_CancelaCupom(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "receipt_note")] string receiptNote);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_FechaCupom(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "closing_note")] string closingNote);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_Pagamento(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "payment_form")] string paymentForm,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "payment_note")] string paymentNote,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "amount")] string amount);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_ImprimeCabecalho();
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_CargaCliche(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "option")] string option,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "cliche_line1")] string clicheLine1,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "cliche_line2")] string clicheLine2,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "cliche_line3")] string clicheLine3,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "cliche_code1")] string clicheCode1,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "cliche_code2")] string clicheCode2);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_IdComprador(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "buyer_line1")] string buyerLine1,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "option")] string option,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "buyer_id")] string buyerId,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "buyer_line2")] string buyerLine2,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "buyer_line3")] string buyerLine3);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_CargaAliquota(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "tax_rate_number")] string taxRateNumber,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "tax_rate")] string taxRate);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_CancelaItem(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "item_number")] string itemNumber);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_AcrescimoSubtotal(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "surcharge_note")] string surchargeNote,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "amount")] string amount);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_DescontoSubtotal(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "discount_note")] string discountNote,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "amount")] string amount);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_DescontoItem(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "option")] string option,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "discount_note")] string discountNote,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "amount")] string amount);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_ProgramaRelogio(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "mode")] string mode,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "date")] string date,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "time")] string time);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_FormaPagamento(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "payment_form")] string paymentForm,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "description")] string description);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_DefineAliquota(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "tax_rate_number")] string taxRateNumber,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "tax_rate")] string taxRate,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "option")] string option);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_EspacamentoLinhas(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "spacing")] string spacing);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_CupomStub(
                int stubNumber);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_Relatorio_XZ(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "mode")] string mode);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_Propaganda(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "text")] string text);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_CargaNaoVinculado(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "document_number")] string documentNumber,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "description")] string description,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "option")] string option);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_VinculadoTEF(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "first_number")] string firstNumber,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "reference")] string reference,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "amount")] string amount,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "document_text")] string documentText,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "second_number")] string secondNumber,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "third_number")] string thirdNumber);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_Autentica(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "text")] string text);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_NovoEstabelecimento(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "establishment_id")] string establishmentId,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "first_registration")] string firstRegistration,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "second_registration")] string secondRegistration);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_VinculadoCartao(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "first_number")] string firstNumber,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "reference")] string reference,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "card_code")] string cardCode,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "amount")] string amount,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "document_text")] string documentText,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "second_number")] string secondNumber,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "third_number")] string thirdNumber);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_Mecanismo(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "mechanism")] string mechanism);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_EmiteNaoVinculado(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "document_number")] string documentNumber,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "text")] string text,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "amount")] string amount);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_VinculadoNSeq(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "sequence_number")] string sequenceNumber,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "second_number")] string secondNumber,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "text")] string text);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_FinalizaRelatorio();
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_CortaPapel();
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_CMC7ToECF();
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_LinhasLivres(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "line_count")] string lineCount,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "text")] string text);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_EjetarCheque();
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_Vinculado(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "first_number")] string firstNumber,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "reference")] string reference,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "amount")] string amount,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "detail")] string detail,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "option")] string option,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "document_text")] string documentText,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "second_number")] string secondNumber,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "third_number")] string thirdNumber);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_Rascunho(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "text")] string text);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_ContrasteTermico(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "contrast")] string contrast);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_CruzarCheque(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "option")] string option,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "cross_line1")] string crossLine1,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "cross_line2")] string crossLine2,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "cross_line3")] string crossLine3);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_CodigoBarras(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "option")] string option,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "barcode")] string barcode);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_PropagandaEx(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "text")] string text);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_ChancelarCheque(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "first_number")] string firstNumber,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "second_number")] string secondNumber,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "text")] string text);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_LeECF(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "mode")] string mode,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "range_start")] string rangeStart,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "range_end")] string rangeEnd,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "option")] string option,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "capture_path")] string capturePath);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_Velmora(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "command_text")] string commandText,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "capture_path")] string capturePath);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_LeCMC7(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "capture_path")] string capturePath);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_ImprimeCheque(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "amount")] string amount,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "amount_in_words")] string amountInWords,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "payee")] string payee,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "message")] string message,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "city")] string city,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "date")] string date,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "note")] string note,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "section")] string section,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "layout_path")] string layoutPath);
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
            internal static extern EcfResult ecf_ImprimeCheque2(
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "amount")] string amount,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "amount_in_words")] string amountInWords,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "payee")] string payee,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "message")] string message,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "message2")] string message2,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "message3")] string message3,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "city")] string city,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "date")] string date,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "note")] string note,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "section")] string section,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "bank_name")] string bankName,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "holder_name")] string holderName,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "check_number")] string checkNumber,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "branch")] string branch,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "account")] string account,
                [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252), MarshalCookie = "layout_path")] string layoutPath);
        }
    }
}
