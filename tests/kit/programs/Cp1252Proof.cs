// Sells every character of the Windows-1252 table through the C# binding, checks that texts it
// cannot send are refused before anything is sent, and prints the register field it reads.
// Then sells a description written in this (UTF-8) file and one given on the command line, as
// plain strings.
// Usage: Cp1252Proof.exe DEVICE TABLE TEXT     (see binding_cp1252.sh)
using System;
using System.IO;
using System.Text;
using Tamrisk;

static class Cp1252Proof
{
    // The same text as check_cp1252_frames.py's LITERAL.
    const string Literal = "CAFÉ PÃO AÇÚCAR ÉÇÕ café açúcar pão €™";

    static int Main(string[] args)
    {
        var text = new StringBuilder();
        foreach (string line in File.ReadAllLines(args[1]))
            if (line.Length > 0 && line[0] != '#')
                text.Append((char)Convert.ToInt32(line.Split(' ')[1], 16));
        // The text of a register field keeps its zeros.
        if (Ansi1252.Decode(new byte[] { 0x41, 0, 0x81, 0x80 }, 4) != "A\0\u0081\u20AC")
            return Fail("Decode");
        if (Ecf.ecf_InicializaDLL(args[0]) != EcfResult.Ok) return Fail("open");
        try
        {
            string all = text.ToString();
            for (int i = 0; i < all.Length; i += 62)
            {
                EcfResult r = Ecf.ecf_VendaItem("1", all.Substring(i, Math.Min(62, all.Length - i)),
                                          "1,000", "1,00", "T1", "UN", "0");
                if (r != EcfResult.Ok) return Fail("sale: " + Ecf.Describe(r));
            }
            foreach (string description in new[] { Literal, args[2] })
            {
                try
                {
                    EcfResult r = Ecf.ecf_VendaItem("1", description, "1,000", "1,00", "T1", "UN", "0");
                    if (r != EcfResult.Ok) return Fail("sale: " + Ecf.Describe(r));
                }
                catch (ArgumentException e)
                {
                    Console.WriteLine("argument refused: {0}", e.Message);
                }
            }
            foreach (string bad in new[] { "SETA \u2192", "NUL\0CUT", "\u0081", "EMOJI \U0001F600", null })
            {
                try
                {
                    Ecf.ecf_VendaItem("1", bad, "1,000", "1,00", "T1", "UN", "0");
                    return Fail("not refused: " + bad);
                }
                catch (ArgumentException e)
                {
                    Console.WriteLine("refused: {0}", e.Message);
                }
            }
            byte[] data;
            string decoded;
            if (Ecf.ReadRegister("001", out data) != EcfResult.Ok ||
                Ecf.ReadRegister("001", out decoded) != EcfResult.Ok || decoded.Length != 30)
                return Fail("register read");
            Console.WriteLine("register {0}", BitConverter.ToString(data).Replace("-", "").ToLowerInvariant());
            return 0;
        }
        finally
        {
            Ecf.ecf_FinalizaDLL();
        }
    }

    static int Fail(string what)
    {
        Console.WriteLine("FAIL: {0}", what);
        return 1;
    }
}
