// Tamrisk: driver library for Brazilian fiscal receipt printers (ECF).
// The 55 exports for C# (.NET Framework, .NET and Mono) and the result codes as an enum.
//
// Windows: Tamrisk.dll with the standard calling convention; Linux: libtamrisk.so with the C one.
// CallingConvention.Winapi is exactly that: stdcall on 32-bit Windows, the platform's C convention
// elsewhere. Texts go to the library as zero-terminated Windows-1252 bytes (the printer's code
// page), whatever the machine's own code page. A text that cannot be sent as it was written (a
// character that Windows-1252 lacks, or a zero character, where the library would cut the text)
// throws ArgumentException before anything is sent.
// Every printer command returns the printer's status byte, EcfResult.Ok (33) when it was accepted,
// or one of the driver's own codes. Calls from several threads take turns.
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
        static readonly Ansi1252 Instance = new Ansi1252();

        public static ICustomMarshaler GetInstance(string cookie) { return Instance; }

        /// <summary>The Windows-1252 bytes of text and a terminating zero. Throws
        /// ArgumentException for a character Windows-1252 lacks (its five undefined places
        /// included) and for a zero character, where the library would cut the text.</summary>
        public static byte[] Encode(string text)
        {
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
                    throw new ArgumentException(string.Format(
                        "character U+{0:X4} at position {1} has no Windows-1252 byte; nothing was sent",
                        (int)c, i));
                if (b == 0)
                    throw new ArgumentException(string.Format(
                        "zero character at position {0}: the library would cut the text there; " +
                        "nothing was sent", i));
                bytes[i] = (byte)b;
            }
            return bytes;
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
            // The library never takes a null text: null goes as an empty one.
            byte[] bytes = Encode((string)managed ?? "");
            IntPtr native = Marshal.AllocHGlobal(bytes.Length);
            Marshal.Copy(bytes, 0, native, bytes.Length);
            return native;
        }

        public void CleanUpNativeData(IntPtr native) { Marshal.FreeHGlobal(native); }
        public object MarshalNativeToManaged(IntPtr native) { throw new NotSupportedException(); }
        public void CleanUpManagedData(object managed) { }
        public int GetNativeDataSize() { return -1; }
    }

    /// <summary>The exports under their own names, with their parameters in the library's order.</summary>
    public static class Ecf
    {
        /// <summary>Tamrisk.dll on Windows; libtamrisk.so on Linux.</summary>
        public const string Library = "tamrisk";

        /// <summary>The driver's version text.</summary>
        public static string Version()
        {
            var buffer = new byte[256];
            ecf_VersaoDLL(buffer);
            return Ansi1252.Decode(buffer);
        }

        /// <summary>Reads a register: the result, and its 30 bytes as they came (zeros
        /// included) in data.</summary>
        public static int ReadRegister(string registerCode, out byte[] data)
        {
            var buffer = new byte[31];
            int result = ecf_LeRegistrador(registerCode, buffer);
            data = new byte[30];
            Array.Copy(buffer, data, 30);
            return result;
        }

        /// <summary>Reads a register: the result, and the text of its 30 bytes in text.</summary>
        public static int ReadRegister(string registerCode, out string text)
        {
            byte[] data;
            int result = ReadRegister(registerCode, out data);
            text = Ansi1252.Decode(data, data.Length);
            return result;
        }

        /// <summary>"Ok (33)", "NotOpen (2)", or "printer status N" for a status byte.</summary>
        public static string Describe(int result)
        {
            return Enum.IsDefined(typeof(EcfResult), result)
                ? string.Format("{0} ({1})", (EcfResult)result, result)
                : "printer status " + result;
        }

        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_InicializaDLL(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string device);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_FinalizaDLL();
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_VersaoDLL(
            byte[] buffer);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern void ecf_LogSerial(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string on);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_ProximoTimeout(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string seconds);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_EstadoImpressora();
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_AbreGaveta();
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_LeSensor(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string sensor);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_AvancaLinhas(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string lineCount);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_LeRegistrador(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string registerCode,
            byte[] registerContent);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_VendaItem(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string itemCode,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string description,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string quantity,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string unitPrice,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string taxRate,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string unit,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string option);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_CancelaVenda(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string saleNote);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_CancelaCupom(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string receiptNote);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_FechaCupom(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string closingNote);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_Pagamento(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string paymentForm,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string paymentNote,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string amount);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_ImprimeCabecalho();
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_CargaCliche(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string option,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string clicheLine1,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string clicheLine2,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string clicheLine3,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string clicheCode1,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string clicheCode2);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_IdComprador(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string buyerLine1,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string option,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string buyerId,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string buyerLine2,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string buyerLine3);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_CargaAliquota(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string taxRateNumber,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string taxRate);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_CancelaItem(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string itemNumber);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_AcrescimoSubtotal(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string surchargeNote,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string amount);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_DescontoSubtotal(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string discountNote,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string amount);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_DescontoItem(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string option,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string discountNote,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string amount);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_ProgramaRelogio(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string mode,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string date,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string time);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_FormaPagamento(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string paymentForm,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string description);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_DefineAliquota(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string taxRateNumber,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string taxRate,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string option);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_EspacamentoLinhas(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string spacing);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_CupomStub(
            int stubNumber);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_Relatorio_XZ(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string mode);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_Propaganda(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_CargaNaoVinculado(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string documentNumber,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string description,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string option);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_VinculadoTEF(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string firstNumber,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string reference,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string amount,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string documentText,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string secondNumber,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string thirdNumber);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_Autentica(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_NovoEstabelecimento(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string establishmentId,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string firstRegistration,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string secondRegistration);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_VinculadoCartao(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string firstNumber,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string reference,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string cardCode,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string amount,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string documentText,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string secondNumber,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string thirdNumber);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_Mecanismo(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string mechanism);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_EmiteNaoVinculado(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string documentNumber,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string amount);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_VinculadoNSeq(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string sequenceNumber,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string secondNumber,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_FinalizaRelatorio();
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_CortaPapel();
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_CMC7ToECF();
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_LinhasLivres(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string lineCount,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_EjetarCheque();
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_Vinculado(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string firstNumber,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string reference,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string amount,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string detail,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string option,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string documentText,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string secondNumber,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string thirdNumber);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_Rascunho(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_ContrasteTermico(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string contrast);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_CruzarCheque(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string option,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string crossLine1,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string crossLine2,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string crossLine3);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_CodigoBarras(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string option,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string barcode);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_PropagandaEx(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_ChancelarCheque(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string firstNumber,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string secondNumber,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_LeECF(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string mode,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string rangeStart,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string rangeEnd,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string option,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string capturePath);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_Velmora(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string commandText,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string capturePath);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_LeCMC7(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string capturePath);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_ImprimeCheque(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string amount,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string amountInWords,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string payee,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string message,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string city,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string date,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string note,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string section,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string layoutPath);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_ImprimeCheque2(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string amount,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string amountInWords,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string payee,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string message,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string message2,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string message3,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string city,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string date,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string note,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string section,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string bankName,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string holderName,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string checkNumber,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string branch,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string account,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string layoutPath);
    }
}
