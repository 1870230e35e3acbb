// The using block of Ecf.Open closes the driver however it ends: normally, and by an exception
// thrown inside it; a refused open throws EcfOpenException with the result.
// Usage: ScopedClose DEVICE     (the plain simulated printer; exit 0 when every case holds)
using System;
using Tamrisk;

static class ScopedClose
{
    static int failures;

    static void Expect(string what, EcfResult got, EcfResult want)
    {
        Console.WriteLine("{0} {1}: {2}", got == want ? "ok  " : "FAIL", what, Ecf.Describe(got));
        if (got != want) failures++;
    }

    static int Main(string[] args)
    {
        using (Ecf.Open(args[0]))
            Expect("open inside the block", Ecf.ecf_AbreGaveta(), EcfResult.Ok);
        Expect("closed after the block", Ecf.ecf_AbreGaveta(), EcfResult.NotOpen);
        try
        {
            using (Ecf.Open(args[0]))
            {
                Expect("open before the exception", Ecf.ecf_AbreGaveta(), EcfResult.Ok);
                throw new InvalidOperationException("the sale failed");
            }
        }
        catch (InvalidOperationException e)
        {
            Console.WriteLine("caught: {0}", e.Message);
        }
        Expect("closed after the exception", Ecf.ecf_AbreGaveta(), EcfResult.NotOpen);
        try
        {
            using (Ecf.Open(args[0] + "-missing")) { }
            failures++;
        }
        catch (EcfOpenException e)
        {
            Expect("a refused open", e.Result, EcfResult.PortOpenFailed);
        }
        return failures == 0 ? 0 : 1;
    }
}
