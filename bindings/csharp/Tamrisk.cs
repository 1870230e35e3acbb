// Tamrisk: driver library for Brazilian fiscal receipt printers (ECF).
// The 55 exports for C# (.NET Framework, .NET and Mono) and the result codes.
//
// Windows: Tamrisk.dll with the standard calling convention; Linux: libtamrisk.so.4 (or, failing
// that, libtamrisk.so) with the C one; TAMRISK_LIBRARY or Ecf.Load(path) names another file. The
// library is loaded at the first call; when it cannot be, the call throws DllNotFoundException
// with one line saying what was looked for where. Texts go to the library as zero-terminated
// Windows-1252 bytes (the printer's code page), whatever the machine's own code page. A text that
// cannot be sent as it was written (a character that Windows-1252 lacks, or a zero character,
// where the library would cut the text) throws ArgumentException naming the argument before
// anything is sent; so does a null text. Every printer command returns an EcfResult, which is an
// int wherever an int is wanted: EcfResult.Ok (33) when it was accepted, one of the driver's own
// codes, or the printer's status byte (a value without a name). Calls from several threads take
// turns. Ecf.Open(device) gives an IDisposable for a using block that closes the driver however
// it ends.
using System;
using System.Runtime.InteropServices;

namespace Tamrisk
{
    /// <summary>A result: one of the driver's codes below, or the printer's status byte (a value
    /// without a name). It is an int wherever an int is wanted (int r = Ecf.ecf_FechaCupom("OK"),
    /// r != 33, switch (r) { case 33: ... }), so code written for int results compiles unchanged,
    /// and compares with the named codes (r == EcfResult.Ok).</summary>
    public struct EcfResult : IEquatable<EcfResult>
    {
        /// <summary>ecf_InicializaDLL while open; the serial port was still held</summary>
        public static readonly EcfResult AlreadyOpen = new EcfResult(1);
        /// <summary>the driver is not open</summary>
        public static readonly EcfResult NotOpen = new EcfResult(2);
        /// <summary>the serial port cannot be opened (missing, or held elsewhere)</summary>
        public static readonly EcfResult PortOpenFailed = new EcfResult(3);
        /// <summary>the serial port cannot be configured</summary>
        public static readonly EcfResult PortConfigFailed = new EcfResult(4);
        /// <summary>the serial port is not open</summary>
        public static readonly EcfResult PortNotOpen = new EcfResult(5);
        /// <summary>a transmission is still pending on the port</summary>
        public static readonly EcfResult TxPending = new EcfResult(6);
        /// <summary>the frame or the expected reply exceeds the channel's limit</summary>
        public static readonly EcfResult BufferLimit = new EcfResult(7);
        /// <summary>the printer holds CTS low; or the fiscal library refused the device</summary>
        public static readonly EcfResult CtsTimeout = new EcfResult(8);
        /// <summary>transmission error</summary>
        public static readonly EcfResult TxError = new EcfResult(9);
        /// <summary>the reply is incomplete or did not come in time</summary>
        public static readonly EcfResult ReplyIncomplete = new EcfResult(10);
        /// <summary>reception error</summary>
        public static readonly EcfResult RxError = new EcfResult(11);
        /// <summary>the port's queues cannot be purged</summary>
        public static readonly EcfResult PurgeFailed = new EcfResult(12);
        /// <summary>framing error on the line</summary>
        public static readonly EcfResult FramingError = new EcfResult(13);
        /// <summary>overrun error on the line</summary>
        public static readonly EcfResult OverrunError = new EcfResult(14);
        /// <summary>break detected on the line</summary>
        public static readonly EcfResult BreakDetected = new EcfResult(15);
        /// <summary>device error during the exchange</summary>
        public static readonly EcfResult DeviceError = new EcfResult(16);
        /// <summary>receive buffer overflow</summary>
        public static readonly EcfResult RxOverflow = new EcfResult(17);
        /// <summary>parity error on the line</summary>
        public static readonly EcfResult ParityError = new EcfResult(18);
        /// <summary>transmit buffer full</summary>
        public static readonly EcfResult TxFull = new EcfResult(19);
        /// <summary>a file cannot be opened or created; or no fiscal library loaded</summary>
        public static readonly EcfResult FileError = new EcfResult(20);
        /// <summary>check layout: section missing or empty</summary>
        public static readonly EcfResult LayoutSection = new EcfResult(21);
        /// <summary>check layout: "Valor" missing or malformed</summary>
        public static readonly EcfResult LayoutValor = new EcfResult(22);
        /// <summary>check layout: "Extenso" missing or malformed</summary>
        public static readonly EcfResult LayoutExtenso = new EcfResult(23);
        /// <summary>check layout: "Favorecido" missing or malformed</summary>
        public static readonly EcfResult LayoutFavorecido = new EcfResult(24);
        /// <summary>check layout: "Cidade" missing or malformed</summary>
        public static readonly EcfResult LayoutCidade = new EcfResult(25);
        /// <summary>check layout: "Mensagem", "Mensagem2" or "Mensagem3"</summary>
        public static readonly EcfResult LayoutMensagem = new EcfResult(26);
        /// <summary>check layout: "Data" missing or malformed</summary>
        public static readonly EcfResult LayoutData = new EcfResult(27);
        /// <summary>check layout: "eSpacamento", "ColBanco" or "ColConta"</summary>
        public static readonly EcfResult LayoutSpacing = new EcfResult(28);
        /// <summary>a serial channel failure without a code of its own</summary>
        public static readonly EcfResult ChannelFailure = new EcfResult(29);
        /// <summary>the printer answered '!', or the driver completed the operation</summary>
        public static readonly EcfResult Ok = new EcfResult(33);

        static readonly string[] Names = {
            null, "AlreadyOpen", "NotOpen", "PortOpenFailed", "PortConfigFailed", "PortNotOpen",
            "TxPending", "BufferLimit", "CtsTimeout", "TxError", "ReplyIncomplete", "RxError",
            "PurgeFailed", "FramingError", "OverrunError", "BreakDetected", "DeviceError", "RxOverflow",
            "ParityError", "TxFull", "FileError", "LayoutSection", "LayoutValor", "LayoutExtenso",
            "LayoutFavorecido", "LayoutCidade", "LayoutMensagem", "LayoutData", "LayoutSpacing", "ChannelFailure",
            null, null, null, "Ok",
        };
        readonly int value;

        public EcfResult(int value) { this.value = value; }

        public static implicit operator int(EcfResult result) { return result.value; }
        public static implicit operator EcfResult(int value) { return new EcfResult(value); }
        public static bool operator ==(EcfResult a, EcfResult b) { return a.value == b.value; }
        public static bool operator !=(EcfResult a, EcfResult b) { return a.value != b.value; }
        public bool Equals(EcfResult other) { return value == other.value; }
        public override bool Equals(object other)
        {
            return other is EcfResult ? Equals((EcfResult)other) : other is int && (int)other == value;
        }
        public override int GetHashCode() { return value; }

        /// <summary>The code's name ("Ok"), or null for a printer status byte.</summary>
        public string Name
        {
            get { return value >= 0 && value < Names.Length ? Names[value] : null; }
        }

        /// <summary>The number, as an int prints.</summary>
        public override string ToString() { return value.ToString(); }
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
        /// <summary>Loads the library now, if no call has loaded it yet: the file path names, or
        /// else the first of the candidates (see Native.Candidates) that loads. Every export loads
        /// it at its first call, so this is needed only to find out early or to name a file.
        /// DllNotFoundException with a one-line message saying what was looked for where when
        /// none can be loaded.</summary>
        public static void Load(string path)
        {
            Native.Load(path);
        }

        /// <summary>Loads the library from its usual places (see Load(string)).</summary>
        public static void Load()
        {
            Native.Load(null);
        }

        /// <summary>The driver's version text; DllNotFoundException as Load.</summary>
        public static string Version()
        {
            var buffer = new byte[256];
            ecf_VersaoDLL(buffer);
            return Ansi1252.Decode(buffer);
        }

        /// <summary>Loads the library (see Load) and opens the driver on device, for a using
        /// block that closes it (ecf_FinalizaDLL) however it ends; EcfOpenException when the
        /// open is not accepted.</summary>
        public static EcfSession Open(string device)
        {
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
            string name = ((EcfResult)result).Name;
            return name != null ? string.Format("{0} ({1})", name, result) : "printer status " + result;
        }

        // Every text is checked and encoded (a null refused) before the library is called, so a
        // refused text sends nothing. The library is loaded at the first call.
        static byte[] Text(string text, string argument) { return Ansi1252.Encode(text, argument); }

        public static EcfResult ecf_InicializaDLL(string device)
        {
            return Native.Library.ecf_InicializaDLL(Text(device, "device"));
        }

        public static EcfResult ecf_FinalizaDLL()
        {
            return Native.Library.ecf_FinalizaDLL();
        }

        public static EcfResult ecf_VersaoDLL(byte[] buffer)
        {
            return Native.Library.ecf_VersaoDLL(buffer);
        }

        public static void ecf_LogSerial(string on)
        {
            Native.Library.ecf_LogSerial(Text(on, "on"));
        }

        public static EcfResult ecf_ProximoTimeout(string seconds)
        {
            return Native.Library.ecf_ProximoTimeout(Text(seconds, "seconds"));
        }

        public static EcfResult ecf_EstadoImpressora()
        {
            return Native.Library.ecf_EstadoImpressora();
        }

        public static EcfResult ecf_AbreGaveta()
        {
            return Native.Library.ecf_AbreGaveta();
        }

        public static EcfResult ecf_LeSensor(string sensor)
        {
            return Native.Library.ecf_LeSensor(Text(sensor, "sensor"));
        }

        public static EcfResult ecf_AvancaLinhas(string lineCount)
        {
            return Native.Library.ecf_AvancaLinhas(Text(lineCount, "line_count"));
        }

        public static EcfResult ecf_LeRegistrador(string registerCode, byte[] registerContent)
        {
            return Native.Library.ecf_LeRegistrador(
                Text(registerCode, "register_code"),
                registerContent);
        }

        public static EcfResult ecf_VendaItem(string itemCode, string description, string quantity, string unitPrice, string taxRate, string unit, string option)
        {
            return Native.Library.ecf_VendaItem(
                Text(itemCode, "item_code"),
                Text(description, "description"),
                Text(quantity, "quantity"),
                Text(unitPrice, "unit_price"),
                Text(taxRate, "tax_rate"),
                Text(unit, "unit"),
                Text(option, "option"));
        }

        public static EcfResult ecf_CancelaVenda(string saleNote)
        {
            return Native.Library.ecf_CancelaVenda(Text(saleNote, "sale_note"));
        }

        public static EcfResult ecf_CancelaCupom(string receiptNote)
        {
            return Native.Library.ecf_CancelaCupom(Text(receiptNote, "receipt_note"));
        }

        public static EcfResult ecf_FechaCupom(string closingNote)
        {
            return Native.Library.ecf_FechaCupom(Text(closingNote, "closing_note"));
        }

        public static EcfResult ecf_Pagamento(string paymentForm, string paymentNote, string amount)
        {
            return Native.Library.ecf_Pagamento(
                Text(paymentForm, "payment_form"),
                Text(paymentNote, "payment_note"),
                Text(amount, "amount"));
        }

        public static EcfResult ecf_ImprimeCabecalho()
        {
            return Native.Library.ecf_ImprimeCabecalho();
        }

        public static EcfResult ecf_CargaCliche(string option, string clicheLine1, string clicheLine2, string clicheLine3, string clicheCode1, string clicheCode2)
        {
            return Native.Library.ecf_CargaCliche(
                Text(option, "option"),
                Text(clicheLine1, "cliche_line1"),
                Text(clicheLine2, "cliche_line2"),
                Text(clicheLine3, "cliche_line3"),
                Text(clicheCode1, "cliche_code1"),
                Text(clicheCode2, "cliche_code2"));
        }

        public static EcfResult ecf_IdComprador(string buyerLine1, string option, string buyerId, string buyerLine2, string buyerLine3)
        {
            return Native.Library.ecf_IdComprador(
                Text(buyerLine1, "buyer_line1"),
                Text(option, "option"),
                Text(buyerId, "buyer_id"),
                Text(buyerLine2, "buyer_line2"),
                Text(buyerLine3, "buyer_line3"));
        }

        public static EcfResult ecf_CargaAliquota(string taxRateNumber, string taxRate)
        {
            return Native.Library.ecf_CargaAliquota(
                Text(taxRateNumber, "tax_rate_number"),
                Text(taxRate, "tax_rate"));
        }

        public static EcfResult ecf_CancelaItem(string itemNumber)
        {
            return Native.Library.ecf_CancelaItem(Text(itemNumber, "item_number"));
        }

        public static EcfResult ecf_AcrescimoSubtotal(string surchargeNote, string amount)
        {
            return Native.Library.ecf_AcrescimoSubtotal(
                Text(surchargeNote, "surcharge_note"),
                Text(amount, "amount"));
        }

        public static EcfResult ecf_DescontoSubtotal(string discountNote, string amount)
        {
            return Native.Library.ecf_DescontoSubtotal(
                Text(discountNote, "discount_note"),
                Text(amount, "amount"));
        }

        public static EcfResult ecf_DescontoItem(string option, string discountNote, string amount)
        {
            return Native.Library.ecf_DescontoItem(
                Text(option, "option"),
                Text(discountNote, "discount_note"),
                Text(amount, "amount"));
        }

        public static EcfResult ecf_ProgramaRelogio(string mode, string date, string time)
        {
            return Native.Library.ecf_ProgramaRelogio(
                Text(mode, "mode"),
                Text(date, "date"),
                Text(time, "time"));
        }

        public static EcfResult ecf_FormaPagamento(string paymentForm, string description)
        {
            return Native.Library.ecf_FormaPagamento(
                Text(paymentForm, "payment_form"),
                Text(description, "description"));
        }

        public static EcfResult ecf_DefineAliquota(string taxRateNumber, string taxRate, string option)
        {
            return Native.Library.ecf_DefineAliquota(
                Text(taxRateNumber, "tax_rate_number"),
                Text(taxRate, "tax_rate"),
                Text(option, "option"));
        }

        public static EcfResult ecf_EspacamentoLinhas(string spacing)
        {
            return Native.Library.ecf_EspacamentoLinhas(Text(spacing, "spacing"));
        }

        public static EcfResult ecf_CupomStub(int stubNumber)
        {
            return Native.Library.ecf_CupomStub(stubNumber);
        }

        public static EcfResult ecf_Relatorio_XZ(string mode)
        {
            return Native.Library.ecf_Relatorio_XZ(Text(mode, "mode"));
        }

        public static EcfResult ecf_Propaganda(string text)
        {
            return Native.Library.ecf_Propaganda(Text(text, "text"));
        }

        public static EcfResult ecf_CargaNaoVinculado(string documentNumber, string description, string option)
        {
            return Native.Library.ecf_CargaNaoVinculado(
                Text(documentNumber, "document_number"),
                Text(description, "description"),
                Text(option, "option"));
        }

        public static EcfResult ecf_VinculadoTEF(string firstNumber, string reference, string amount, string documentText, string secondNumber, string thirdNumber)
        {
            return Native.Library.ecf_VinculadoTEF(
                Text(firstNumber, "first_number"),
                Text(reference, "reference"),
                Text(amount, "amount"),
                Text(documentText, "document_text"),
                Text(secondNumber, "second_number"),
                Text(thirdNumber, "third_number"));
        }

        public static EcfResult ecf_Autentica(string text)
        {
            return Native.Library.ecf_Autentica(Text(text, "text"));
        }

        public static EcfResult ecf_NovoEstabelecimento(string establishmentId, string firstRegistration, string secondRegistration)
        {
            return Native.Library.ecf_NovoEstabelecimento(
                Text(establishmentId, "establishment_id"),
                Text(firstRegistration, "first_registration"),
                Text(secondRegistration, "second_registration"));
        }

        public static EcfResult ecf_VinculadoCartao(string firstNumber, string reference, string cardCode, string amount, string documentText, string secondNumber, string thirdNumber)
        {
            return Native.Library.ecf_VinculadoCartao(
                Text(firstNumber, "first_number"),
                Text(reference, "reference"),
                Text(cardCode, "card_code"),
                Text(amount, "amount"),
                Text(documentText, "document_text"),
                Text(secondNumber, "second_number"),
                Text(thirdNumber, "third_number"));
        }

        public static EcfResult ecf_Mecanismo(string mechanism)
        {
            return Native.Library.ecf_Mecanismo(Text(mechanism, "mechanism"));
        }

        public static EcfResult ecf_EmiteNaoVinculado(string documentNumber, string text, string amount)
        {
            return Native.Library.ecf_EmiteNaoVinculado(
                Text(documentNumber, "document_number"),
                Text(text, "text"),
                Text(amount, "amount"));
        }

        public static EcfResult ecf_VinculadoNSeq(string sequenceNumber, string secondNumber, string text)
        {
            return Native.Library.ecf_VinculadoNSeq(
                Text(sequenceNumber, "sequence_number"),
                Text(secondNumber, "second_number"),
                Text(text, "text"));
        }

        public static EcfResult ecf_FinalizaRelatorio()
        {
            return Native.Library.ecf_FinalizaRelatorio();
        }

        public static EcfResult ecf_CortaPapel()
        {
            return Native.Library.ecf_CortaPapel();
        }

        public static EcfResult ecf_CMC7ToECF()
        {
            return Native.Library.ecf_CMC7ToECF();
        }

        public static EcfResult ecf_LinhasLivres(string lineCount, string text)
        {
            return Native.Library.ecf_LinhasLivres(
                Text(lineCount, "line_count"),
                Text(text, "text"));
        }

        public static EcfResult ecf_EjetarCheque()
        {
            return Native.Library.ecf_EjetarCheque();
        }

        public static EcfResult ecf_Vinculado(string firstNumber, string reference, string amount, string detail, string option, string documentText, string secondNumber, string thirdNumber)
        {
            return Native.Library.ecf_Vinculado(
                Text(firstNumber, "first_number"),
                Text(reference, "reference"),
                Text(amount, "amount"),
                Text(detail, "detail"),
                Text(option, "option"),
                Text(documentText, "document_text"),
                Text(secondNumber, "second_number"),
                Text(thirdNumber, "third_number"));
        }

        public static EcfResult ecf_Rascunho(string text)
        {
            return Native.Library.ecf_Rascunho(Text(text, "text"));
        }

        public static EcfResult ecf_ContrasteTermico(string contrast)
        {
            return Native.Library.ecf_ContrasteTermico(Text(contrast, "contrast"));
        }

        public static EcfResult ecf_CruzarCheque(string option, string crossLine1, string crossLine2, string crossLine3)
        {
            return Native.Library.ecf_CruzarCheque(
                Text(option, "option"),
                Text(crossLine1, "cross_line1"),
                Text(crossLine2, "cross_line2"),
                Text(crossLine3, "cross_line3"));
        }

        public static EcfResult ecf_CodigoBarras(string option, string barcode)
        {
            return Native.Library.ecf_CodigoBarras(Text(option, "option"), Text(barcode, "barcode"));
        }

        public static EcfResult ecf_PropagandaEx(string text)
        {
            return Native.Library.ecf_PropagandaEx(Text(text, "text"));
        }

        public static EcfResult ecf_ChancelarCheque(string firstNumber, string secondNumber, string text)
        {
            return Native.Library.ecf_ChancelarCheque(
                Text(firstNumber, "first_number"),
                Text(secondNumber, "second_number"),
                Text(text, "text"));
        }

        public static EcfResult ecf_LeECF(string mode, string rangeStart, string rangeEnd, string option, string capturePath)
        {
            return Native.Library.ecf_LeECF(
                Text(mode, "mode"),
                Text(rangeStart, "range_start"),
                Text(rangeEnd, "range_end"),
                Text(option, "option"),
                Text(capturePath, "capture_path"));
        }

        public static EcfResult ecf_Velmora(string commandText, string capturePath)
        {
            return Native.Library.ecf_Velmora(
                Text(commandText, "command_text"),
                Text(capturePath, "capture_path"));
        }

        public static EcfResult ecf_LeCMC7(string capturePath)
        {
            return Native.Library.ecf_LeCMC7(Text(capturePath, "capture_path"));
        }

        public static EcfResult ecf_ImprimeCheque(string amount, string amountInWords, string payee, string message, string city, string date, string note, string section, string layoutPath)
        {
            return Native.Library.ecf_ImprimeCheque(
                Text(amount, "amount"),
                Text(amountInWords, "amount_in_words"),
                Text(payee, "payee"),
                Text(message, "message"),
                Text(city, "city"),
                Text(date, "date"),
                Text(note, "note"),
                Text(section, "section"),
                Text(layoutPath, "layout_path"));
        }

        public static EcfResult ecf_ImprimeCheque2(string amount, string amountInWords, string payee, string message, string message2, string message3, string city, string date, string note, string section, string bankName, string holderName, string checkNumber, string branch, string account, string layoutPath)
        {
            return Native.Library.ecf_ImprimeCheque2(
                Text(amount, "amount"),
                Text(amountInWords, "amount_in_words"),
                Text(payee, "payee"),
                Text(message, "message"),
                Text(message2, "message2"),
                Text(message3, "message3"),
                Text(city, "city"),
                Text(date, "date"),
                Text(note, "note"),
                Text(section, "section"),
                Text(bankName, "bank_name"),
                Text(holderName, "holder_name"),
                Text(checkNumber, "check_number"),
                Text(branch, "branch"),
                Text(account, "account"),
                Text(layoutPath, "layout_path"));
        }

        /// <summary>The library's exports as delegates bound to its functions, loaded at the first
        /// call from an ordered list of candidate files.</summary>
        sealed class Native
        {
            static readonly object Lock = new object();
            static volatile Native loaded;

            static bool Windows
            {
                get { return Environment.OSVersion.Platform == PlatformID.Win32NT; }
            }

            /// <summary>The library's names on the loader's search path: the runtime name first
            /// (all an application that ships the library needs), then the development link's
            /// name (a build tree). On Windows they are one file.</summary>
            static string[] LibraryNames
            {
                get { return Windows ? new[] { "Tamrisk.dll" } : new[] { "libtamrisk.so.4", "libtamrisk.so" }; }
            }

            /// <summary>The copies of the library that the NuGet package carries for this
            /// platform (runtimes/RID/native: win-x86 and win-x64 Tamrisk.dll, linux-x64
            /// libtamrisk.so), tried before the system's, where they can be: under the folder of
            /// this assembly (a .NET build's output keeps runtimes/RID/native), beside it (a
            /// build for one RID, the package's build targets on .NET Framework and Mono) and
            /// two folders up (the assembly referenced in the package folder itself,
            /// lib/TFM/). Only the files that exist; none for the sources compiled by hand.</summary>
            static string[] PackagedLibrary()
            {
                var files = new System.Collections.Generic.List<string>();
                string rid = RuntimeId();
                string folder = AssemblyFolder();
                if (rid == null || folder == null) return files.ToArray();
                string file = Windows ? "Tamrisk.dll" : "libtamrisk.so";
                string native = System.IO.Path.Combine("runtimes", rid, "native");
                foreach (string candidate in new[] {
                    System.IO.Path.Combine(folder, native, file),
                    System.IO.Path.Combine(folder, file),
                    System.IO.Path.Combine(folder, "..", "..", native, file) })
                {
                    string full = System.IO.Path.GetFullPath(candidate);
                    if (System.IO.File.Exists(full) && !files.Contains(full)) files.Add(full);
                }
                return files.ToArray();
            }

            /// <summary>The runtime identifier of the package's natives for this process: its
            /// operating system and width (a 32-bit process on 64-bit Windows is win-x86), or
            /// null where the package carries none.</summary>
            static string RuntimeId()
            {
                if (Windows) return IntPtr.Size == 4 ? "win-x86" : "win-x64";
                if (Environment.OSVersion.Platform == PlatformID.Unix && IntPtr.Size == 8 &&
                    !System.IO.Directory.Exists("/System/Library"))  // not macOS
                    return "linux-x64";
                return null;
            }

            static string AssemblyFolder()
            {
                try
                {
                    string location = typeof(Native).Assembly.Location;
                    return string.IsNullOrEmpty(location) ? null : System.IO.Path.GetDirectoryName(location);
                }
                catch (NotSupportedException)  // an assembly loaded from bytes has no folder
                {
                    return null;
                }
            }

            /// <summary>The files to try, in order: the path given, or else the one
            /// TAMRISK_LIBRARY names (alone: a wrong path is reported, never passed over);
            /// otherwise the package's own copy, then the library's names.</summary>
            internal static string[] Candidates(string path)
            {
                if (!string.IsNullOrEmpty(path)) return new[] { path };
                string variable = Environment.GetEnvironmentVariable("TAMRISK_LIBRARY");
                if (!string.IsNullOrEmpty(variable)) return new[] { variable };
                var files = new System.Collections.Generic.List<string>(PackagedLibrary());
                files.AddRange(LibraryNames);
                return files.ToArray();
            }

            /// <summary>The one line every binding says when the library cannot be loaded: the
            /// file looked for, where, and how to name another.</summary>
            static string NotFound(string file)
            {
                string where = file == Environment.GetEnvironmentVariable("TAMRISK_LIBRARY")
                    ? "at the path TAMRISK_LIBRARY gives"
                    : Array.IndexOf(LibraryNames, file) < 0 ? "at that path"
                    : Windows
                    ? "in the program's folder, the system folders and PATH (a 32-bit program " +
                      "needs the 32-bit DLL)"
                    : "in LD_LIBRARY_PATH and the system's library folders";
                return "Tamrisk library " + file + " not found " + where + "; install the tamrisk " +
                       "package, or set TAMRISK_LIBRARY to the library file";
            }

            /// <summary>The loaded library, loaded now from its usual places if it is not yet.</summary>
            internal static Native Library
            {
                get { return loaded ?? Load(null); }
            }

            internal static Native Load(string path)
            {
                lock (Lock)
                {
                    if (loaded != null) return loaded;
                    string[] files = Candidates(path);
                    foreach (string file in files)
                    {
                        IntPtr module = Windows ? Kernel32.LoadLibraryW(file) : Dl.dlopen(file, Dl.RTLD_NOW);
                        if (module == IntPtr.Zero) continue;
                        loaded = new Native(module);
                        return loaded;
                    }
                    throw new DllNotFoundException(NotFound(files[0]));
                }
            }

            readonly IntPtr module;

            T Bind<T>(string name) where T : class
            {
                IntPtr function = Windows ? Kernel32.GetProcAddress(module, name) : Dl.dlsym(module, name);
                if (function == IntPtr.Zero)
                    throw new EntryPointNotFoundException("Tamrisk library has no " + name +
                        ": it is older than this binding; install the current tamrisk package, " +
                        "or set TAMRISK_LIBRARY to a current library file");
                return (T)(object)Marshal.GetDelegateForFunctionPointer(function, typeof(T));
            }

            static class Dl
            {
                internal const int RTLD_NOW = 2;
                [DllImport("libdl.so.2")]
                internal static extern IntPtr dlopen(string file, int mode);
                [DllImport("libdl.so.2")]
                internal static extern IntPtr dlsym(IntPtr module, string name);
            }

            static class Kernel32
            {
                [DllImport("kernel32", CharSet = CharSet.Unicode, SetLastError = true)]
                internal static extern IntPtr LoadLibraryW(string file);
                [DllImport("kernel32", CharSet = CharSet.Ansi, ExactSpelling = true)]
                internal static extern IntPtr GetProcAddress(IntPtr module, string name);
            }

            // One delegate per export, named as the header's pointer types: texts and buffers are
            // byte arrays (pointers to their first byte), results ints; CallingConvention.Winapi
            // is stdcall on 32-bit Windows and the platform's C convention elsewhere.
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_InicializaDLL_fn(byte[] device);
            internal readonly ecf_InicializaDLL_fn ecf_InicializaDLL;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_FinalizaDLL_fn();
            internal readonly ecf_FinalizaDLL_fn ecf_FinalizaDLL;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_VersaoDLL_fn([In, Out] byte[] buffer);
            internal readonly ecf_VersaoDLL_fn ecf_VersaoDLL;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate void ecf_LogSerial_fn(byte[] on);
            internal readonly ecf_LogSerial_fn ecf_LogSerial;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_ProximoTimeout_fn(byte[] seconds);
            internal readonly ecf_ProximoTimeout_fn ecf_ProximoTimeout;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_EstadoImpressora_fn();
            internal readonly ecf_EstadoImpressora_fn ecf_EstadoImpressora;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_AbreGaveta_fn();
            internal readonly ecf_AbreGaveta_fn ecf_AbreGaveta;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_LeSensor_fn(byte[] sensor);
            internal readonly ecf_LeSensor_fn ecf_LeSensor;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_AvancaLinhas_fn(byte[] line_count);
            internal readonly ecf_AvancaLinhas_fn ecf_AvancaLinhas;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_LeRegistrador_fn(
                byte[] register_code,
                [In, Out] byte[] register_content);
            internal readonly ecf_LeRegistrador_fn ecf_LeRegistrador;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_VendaItem_fn(
                byte[] item_code,
                byte[] description,
                byte[] quantity,
                byte[] unit_price,
                byte[] tax_rate,
                byte[] unit,
                byte[] option);
            internal readonly ecf_VendaItem_fn ecf_VendaItem;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_CancelaVenda_fn(byte[] sale_note);
            internal readonly ecf_CancelaVenda_fn ecf_CancelaVenda;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_CancelaCupom_fn(byte[] receipt_note);
            internal readonly ecf_CancelaCupom_fn ecf_CancelaCupom;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_FechaCupom_fn(byte[] closing_note);
            internal readonly ecf_FechaCupom_fn ecf_FechaCupom;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_Pagamento_fn(
                byte[] payment_form,
                byte[] payment_note,
                byte[] amount);
            internal readonly ecf_Pagamento_fn ecf_Pagamento;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_ImprimeCabecalho_fn();
            internal readonly ecf_ImprimeCabecalho_fn ecf_ImprimeCabecalho;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_CargaCliche_fn(
                byte[] option,
                byte[] cliche_line1,
                byte[] cliche_line2,
                byte[] cliche_line3,
                byte[] cliche_code1,
                byte[] cliche_code2);
            internal readonly ecf_CargaCliche_fn ecf_CargaCliche;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_IdComprador_fn(
                byte[] buyer_line1,
                byte[] option,
                byte[] buyer_id,
                byte[] buyer_line2,
                byte[] buyer_line3);
            internal readonly ecf_IdComprador_fn ecf_IdComprador;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_CargaAliquota_fn(byte[] tax_rate_number, byte[] tax_rate);
            internal readonly ecf_CargaAliquota_fn ecf_CargaAliquota;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_CancelaItem_fn(byte[] item_number);
            internal readonly ecf_CancelaItem_fn ecf_CancelaItem;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_AcrescimoSubtotal_fn(byte[] surcharge_note, byte[] amount);
            internal readonly ecf_AcrescimoSubtotal_fn ecf_AcrescimoSubtotal;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_DescontoSubtotal_fn(byte[] discount_note, byte[] amount);
            internal readonly ecf_DescontoSubtotal_fn ecf_DescontoSubtotal;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_DescontoItem_fn(
                byte[] option,
                byte[] discount_note,
                byte[] amount);
            internal readonly ecf_DescontoItem_fn ecf_DescontoItem;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_ProgramaRelogio_fn(byte[] mode, byte[] date, byte[] time);
            internal readonly ecf_ProgramaRelogio_fn ecf_ProgramaRelogio;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_FormaPagamento_fn(byte[] payment_form, byte[] description);
            internal readonly ecf_FormaPagamento_fn ecf_FormaPagamento;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_DefineAliquota_fn(
                byte[] tax_rate_number,
                byte[] tax_rate,
                byte[] option);
            internal readonly ecf_DefineAliquota_fn ecf_DefineAliquota;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_EspacamentoLinhas_fn(byte[] spacing);
            internal readonly ecf_EspacamentoLinhas_fn ecf_EspacamentoLinhas;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_CupomStub_fn(int stub_number);
            internal readonly ecf_CupomStub_fn ecf_CupomStub;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_Relatorio_XZ_fn(byte[] mode);
            internal readonly ecf_Relatorio_XZ_fn ecf_Relatorio_XZ;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_Propaganda_fn(byte[] text);
            internal readonly ecf_Propaganda_fn ecf_Propaganda;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_CargaNaoVinculado_fn(
                byte[] document_number,
                byte[] description,
                byte[] option);
            internal readonly ecf_CargaNaoVinculado_fn ecf_CargaNaoVinculado;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_VinculadoTEF_fn(
                byte[] first_number,
                byte[] reference,
                byte[] amount,
                byte[] document_text,
                byte[] second_number,
                byte[] third_number);
            internal readonly ecf_VinculadoTEF_fn ecf_VinculadoTEF;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_Autentica_fn(byte[] text);
            internal readonly ecf_Autentica_fn ecf_Autentica;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_NovoEstabelecimento_fn(
                byte[] establishment_id,
                byte[] first_registration,
                byte[] second_registration);
            internal readonly ecf_NovoEstabelecimento_fn ecf_NovoEstabelecimento;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_VinculadoCartao_fn(
                byte[] first_number,
                byte[] reference,
                byte[] card_code,
                byte[] amount,
                byte[] document_text,
                byte[] second_number,
                byte[] third_number);
            internal readonly ecf_VinculadoCartao_fn ecf_VinculadoCartao;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_Mecanismo_fn(byte[] mechanism);
            internal readonly ecf_Mecanismo_fn ecf_Mecanismo;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_EmiteNaoVinculado_fn(
                byte[] document_number,
                byte[] text,
                byte[] amount);
            internal readonly ecf_EmiteNaoVinculado_fn ecf_EmiteNaoVinculado;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_VinculadoNSeq_fn(
                byte[] sequence_number,
                byte[] second_number,
                byte[] text);
            internal readonly ecf_VinculadoNSeq_fn ecf_VinculadoNSeq;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_FinalizaRelatorio_fn();
            internal readonly ecf_FinalizaRelatorio_fn ecf_FinalizaRelatorio;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_CortaPapel_fn();
            internal readonly ecf_CortaPapel_fn ecf_CortaPapel;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_CMC7ToECF_fn();
            internal readonly ecf_CMC7ToECF_fn ecf_CMC7ToECF;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_LinhasLivres_fn(byte[] line_count, byte[] text);
            internal readonly ecf_LinhasLivres_fn ecf_LinhasLivres;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_EjetarCheque_fn();
            internal readonly ecf_EjetarCheque_fn ecf_EjetarCheque;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_Vinculado_fn(
                byte[] first_number,
                byte[] reference,
                byte[] amount,
                byte[] detail,
                byte[] option,
                byte[] document_text,
                byte[] second_number,
                byte[] third_number);
            internal readonly ecf_Vinculado_fn ecf_Vinculado;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_Rascunho_fn(byte[] text);
            internal readonly ecf_Rascunho_fn ecf_Rascunho;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_ContrasteTermico_fn(byte[] contrast);
            internal readonly ecf_ContrasteTermico_fn ecf_ContrasteTermico;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_CruzarCheque_fn(
                byte[] option,
                byte[] cross_line1,
                byte[] cross_line2,
                byte[] cross_line3);
            internal readonly ecf_CruzarCheque_fn ecf_CruzarCheque;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_CodigoBarras_fn(byte[] option, byte[] barcode);
            internal readonly ecf_CodigoBarras_fn ecf_CodigoBarras;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_PropagandaEx_fn(byte[] text);
            internal readonly ecf_PropagandaEx_fn ecf_PropagandaEx;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_ChancelarCheque_fn(
                byte[] first_number,
                byte[] second_number,
                byte[] text);
            internal readonly ecf_ChancelarCheque_fn ecf_ChancelarCheque;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_LeECF_fn(
                byte[] mode,
                byte[] range_start,
                byte[] range_end,
                byte[] option,
                byte[] capture_path);
            internal readonly ecf_LeECF_fn ecf_LeECF;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_Velmora_fn(byte[] command_text, byte[] capture_path);
            internal readonly ecf_Velmora_fn ecf_Velmora;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_LeCMC7_fn(byte[] capture_path);
            internal readonly ecf_LeCMC7_fn ecf_LeCMC7;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_ImprimeCheque_fn(
                byte[] amount,
                byte[] amount_in_words,
                byte[] payee,
                byte[] message,
                byte[] city,
                byte[] date,
                byte[] note,
                byte[] section,
                byte[] layout_path);
            internal readonly ecf_ImprimeCheque_fn ecf_ImprimeCheque;
            [UnmanagedFunctionPointer(CallingConvention.Winapi)]
            internal delegate int ecf_ImprimeCheque2_fn(
                byte[] amount,
                byte[] amount_in_words,
                byte[] payee,
                byte[] message,
                byte[] message2,
                byte[] message3,
                byte[] city,
                byte[] date,
                byte[] note,
                byte[] section,
                byte[] bank_name,
                byte[] holder_name,
                byte[] check_number,
                byte[] branch,
                byte[] account,
                byte[] layout_path);
            internal readonly ecf_ImprimeCheque2_fn ecf_ImprimeCheque2;

            Native(IntPtr module)
            {
                this.module = module;
                ecf_InicializaDLL = Bind<ecf_InicializaDLL_fn>("ecf_InicializaDLL");
                ecf_FinalizaDLL = Bind<ecf_FinalizaDLL_fn>("ecf_FinalizaDLL");
                ecf_VersaoDLL = Bind<ecf_VersaoDLL_fn>("ecf_VersaoDLL");
                ecf_LogSerial = Bind<ecf_LogSerial_fn>("ecf_LogSerial");
                ecf_ProximoTimeout = Bind<ecf_ProximoTimeout_fn>("ecf_ProximoTimeout");
                ecf_EstadoImpressora = Bind<ecf_EstadoImpressora_fn>("ecf_EstadoImpressora");
                ecf_AbreGaveta = Bind<ecf_AbreGaveta_fn>("ecf_AbreGaveta");
                ecf_LeSensor = Bind<ecf_LeSensor_fn>("ecf_LeSensor");
                ecf_AvancaLinhas = Bind<ecf_AvancaLinhas_fn>("ecf_AvancaLinhas");
                ecf_LeRegistrador = Bind<ecf_LeRegistrador_fn>("ecf_LeRegistrador");
                ecf_VendaItem = Bind<ecf_VendaItem_fn>("ecf_VendaItem");
                ecf_CancelaVenda = Bind<ecf_CancelaVenda_fn>("ecf_CancelaVenda");
                ecf_CancelaCupom = Bind<ecf_CancelaCupom_fn>("ecf_CancelaCupom");
                ecf_FechaCupom = Bind<ecf_FechaCupom_fn>("ecf_FechaCupom");
                ecf_Pagamento = Bind<ecf_Pagamento_fn>("ecf_Pagamento");
                ecf_ImprimeCabecalho = Bind<ecf_ImprimeCabecalho_fn>("ecf_ImprimeCabecalho");
                ecf_CargaCliche = Bind<ecf_CargaCliche_fn>("ecf_CargaCliche");
                ecf_IdComprador = Bind<ecf_IdComprador_fn>("ecf_IdComprador");
                ecf_CargaAliquota = Bind<ecf_CargaAliquota_fn>("ecf_CargaAliquota");
                ecf_CancelaItem = Bind<ecf_CancelaItem_fn>("ecf_CancelaItem");
                ecf_AcrescimoSubtotal = Bind<ecf_AcrescimoSubtotal_fn>("ecf_AcrescimoSubtotal");
                ecf_DescontoSubtotal = Bind<ecf_DescontoSubtotal_fn>("ecf_DescontoSubtotal");
                ecf_DescontoItem = Bind<ecf_DescontoItem_fn>("ecf_DescontoItem");
                ecf_ProgramaRelogio = Bind<ecf_ProgramaRelogio_fn>("ecf_ProgramaRelogio");
                ecf_FormaPagamento = Bind<ecf_FormaPagamento_fn>("ecf_FormaPagamento");
                ecf_DefineAliquota = Bind<ecf_DefineAliquota_fn>("ecf_DefineAliquota");
                ecf_EspacamentoLinhas = Bind<ecf_EspacamentoLinhas_fn>("ecf_EspacamentoLinhas");
                ecf_CupomStub = Bind<ecf_CupomStub_fn>("ecf_CupomStub");
                ecf_Relatorio_XZ = Bind<ecf_Relatorio_XZ_fn>("ecf_Relatorio_XZ");
                ecf_Propaganda = Bind<ecf_Propaganda_fn>("ecf_Propaganda");
                ecf_CargaNaoVinculado = Bind<ecf_CargaNaoVinculado_fn>("ecf_CargaNaoVinculado");
                ecf_VinculadoTEF = Bind<ecf_VinculadoTEF_fn>("ecf_VinculadoTEF");
                ecf_Autentica = Bind<ecf_Autentica_fn>("ecf_Autentica");
                ecf_NovoEstabelecimento = Bind<ecf_NovoEstabelecimento_fn>("ecf_NovoEstabelecimento");
                ecf_VinculadoCartao = Bind<ecf_VinculadoCartao_fn>("ecf_VinculadoCartao");
                ecf_Mecanismo = Bind<ecf_Mecanismo_fn>("ecf_Mecanismo");
                ecf_EmiteNaoVinculado = Bind<ecf_EmiteNaoVinculado_fn>("ecf_EmiteNaoVinculado");
                ecf_VinculadoNSeq = Bind<ecf_VinculadoNSeq_fn>("ecf_VinculadoNSeq");
                ecf_FinalizaRelatorio = Bind<ecf_FinalizaRelatorio_fn>("ecf_FinalizaRelatorio");
                ecf_CortaPapel = Bind<ecf_CortaPapel_fn>("ecf_CortaPapel");
                ecf_CMC7ToECF = Bind<ecf_CMC7ToECF_fn>("ecf_CMC7ToECF");
                ecf_LinhasLivres = Bind<ecf_LinhasLivres_fn>("ecf_LinhasLivres");
                ecf_EjetarCheque = Bind<ecf_EjetarCheque_fn>("ecf_EjetarCheque");
                ecf_Vinculado = Bind<ecf_Vinculado_fn>("ecf_Vinculado");
                ecf_Rascunho = Bind<ecf_Rascunho_fn>("ecf_Rascunho");
                ecf_ContrasteTermico = Bind<ecf_ContrasteTermico_fn>("ecf_ContrasteTermico");
                ecf_CruzarCheque = Bind<ecf_CruzarCheque_fn>("ecf_CruzarCheque");
                ecf_CodigoBarras = Bind<ecf_CodigoBarras_fn>("ecf_CodigoBarras");
                ecf_PropagandaEx = Bind<ecf_PropagandaEx_fn>("ecf_PropagandaEx");
                ecf_ChancelarCheque = Bind<ecf_ChancelarCheque_fn>("ecf_ChancelarCheque");
                ecf_LeECF = Bind<ecf_LeECF_fn>("ecf_LeECF");
                ecf_Velmora = Bind<ecf_Velmora_fn>("ecf_Velmora");
                ecf_LeCMC7 = Bind<ecf_LeCMC7_fn>("ecf_LeCMC7");
                ecf_ImprimeCheque = Bind<ecf_ImprimeCheque_fn>("ecf_ImprimeCheque");
                ecf_ImprimeCheque2 = Bind<ecf_ImprimeCheque2_fn>("ecf_ImprimeCheque2");
            }
        }
    }
}
