// Code ported from Windows that declares an export itself under the Windows library's name: on
// Mono the NuGet package's dllmap lines, in this program's .exe.config, send it to the Linux
// library. Prints the driver's version text.
using System;
using System.Runtime.InteropServices;
using System.Text;

static class PortedDllImport
{
    [DllImport("Tamrisk.dll")]
    static extern int ecf_VersaoDLL(byte[] buffer);

    static int Main()
    {
        var buffer = new byte[256];
        ecf_VersaoDLL(buffer);
        int end = Array.IndexOf(buffer, (byte)0);
        Console.WriteLine("version: " + Encoding.ASCII.GetString(buffer, 0, end < 0 ? buffer.Length : end));
        return 0;
    }
}
