// Tamrisk: driver library for Brazilian fiscal receipt printers (ECF).
// The 55 exports for C# (.NET Framework, .NET and Mono) and the result codes as an enum.
//
// Windows: Tamrisk.dll with the standard calling convention; Linux: libtamrisk.so with the C one.
// CallingConvention.Winapi is exactly that: stdcall on 32-bit Windows, the platform's C convention
// elsewhere. Texts go to the library as zero-terminated Windows-1252 bytes (the printer's code
// page), whatever the machine's own code page; a character that Windows-1252 lacks is sent as '?'.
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
        // Unicode characters of the bytes 0x80..0x9F; the bytes 0xA0..0xFF are Latin-1.
        static readonly char[] High = {
            '\u20AC', '\u0081', '\u201A', '\u0192', '\u201E', '\u2026', '\u2020', '\u2021',
            '\u02C6', '\u2030', '\u0160', '\u2039', '\u0152', '\u008D', '\u017D', '\u008F',
            '\u0090', '\u2018', '\u2019', '\u201C', '\u201D', '\u2022', '\u2013', '\u2014',
            '\u02DC', '\u2122', '\u0161', '\u203A', '\u0153', '\u009D', '\u017E', '\u0178',
        };
        static readonly Ansi1252 Instance = new Ansi1252();

        public static ICustomMarshaler GetInstance(string cookie) { return Instance; }

        public static byte[] Encode(string text)
        {
            var bytes = new byte[text.Length + 1];
            for (int i = 0; i < text.Length; i++)
            {
                char c = text[i];
                int b = c < 0x80 || (c >= 0xA0 && c <= 0xFF) ? c : Array.IndexOf(High, c);
                bytes[i] = (byte)(b < 0 ? '?' : (b < 0x80 || b >= 0xA0 ? b : 0x80 + b));
            }
            return bytes;
        }

        public static string Decode(byte[] bytes)
        {
            var chars = new System.Text.StringBuilder();
            foreach (byte b in bytes)
            {
                if (b == 0) break;
                chars.Append(b >= 0x80 && b < 0xA0 ? High[b - 0x80] : (char)b);
            }
            return chars.ToString();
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

        /// <summary>Reads a register: the result, and its 30 bytes of data in data.</summary>
        public static int ReadRegister(string register, out string data)
        {
            var buffer = new byte[31];
            int result = ecf_LeRegistrador(register, buffer);
            data = Ansi1252.Decode(buffer);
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
        public static extern int ecf_VersaoDLL(byte[] buffer);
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
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string count);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_LeRegistrador(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string reg, byte[] out31);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_VendaItem(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string code,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string description,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string quantity,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string price,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string rate,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string unit,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string option);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_CancelaVenda(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string field8);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_CancelaCupom(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string field8);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_FechaCupom(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string field8);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_Pagamento(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string form,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text10,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string amount);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_ImprimeCabecalho();
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_CargaCliche(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string option,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string line1,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string line2,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string line3,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string field3a,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string field3b);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_IdComprador(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text40a,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string option,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string field18,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text40b,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text40c);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_CargaAliquota(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string number,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string rate);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_CancelaItem(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string item);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_AcrescimoSubtotal(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text10,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string amount);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_DescontoSubtotal(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text10,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string amount);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_DescontoItem(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string option,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text10,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string amount);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_ProgramaRelogio(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string mode,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string date,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string time);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_FormaPagamento(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string number,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string description);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_DefineAliquota(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string number,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string rate,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string option);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_EspacamentoLinhas(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string spacing);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_CupomStub(int number);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_Relatorio_XZ(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string mode);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_Propaganda(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_CargaNaoVinculado(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string number,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string description,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string option);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_VinculadoTEF(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string number1,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string field16,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string amount,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string number2,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string number3);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_Autentica(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_NovoEstabelecimento(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string field18,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string field15a,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string field15b);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_VinculadoCartao(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string number1,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string field16,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string field4,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string amount,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string number2,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string number3);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_Mecanismo(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string mechanism);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_EmiteNaoVinculado(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string number,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string amount);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_VinculadoNSeq(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string sequence,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string number2,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_FinalizaRelatorio();
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_CortaPapel();
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_CMC7ToECF();
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_LinhasLivres(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string count,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_EjetarCheque();
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_Vinculado(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string number1,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string field16,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string amount,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string field20,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string option,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string number2,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string number3);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_Rascunho(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_ContrasteTermico(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string contrast);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_CruzarCheque(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string option,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string line1,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string line2,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string line3);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_CodigoBarras(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string option,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string barcode);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_PropagandaEx(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_ChancelarCheque(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string number1,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string number2,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string text);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_LeECF(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string mode,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string field8a,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string field8b,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string option,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string path);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_Velmora(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string command,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string path);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_LeCMC7(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string path);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_ImprimeCheque(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string p1,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string p2,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string p3,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string p4,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string p5,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string p6,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string p7,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string section,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string layout_path);
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int ecf_ImprimeCheque2(
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string p1,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string p2,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string p3,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string p4,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string p5,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string p6,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string p7,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string p8,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string p9,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string section,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string p11,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string p12,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string p13,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string p14,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string p15,
            [MarshalAs(UnmanagedType.CustomMarshaler, MarshalTypeRef = typeof(Ansi1252))] string layout_path);
    }
}
