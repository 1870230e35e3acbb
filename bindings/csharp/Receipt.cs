// A receipt through the driver: open it on the device given as the first argument, sell two items
// (one with accented text, sent in Windows-1252), take the payment, close the receipt and the
// driver. Exit code 0 when every command was accepted.
//   mcs -out:Receipt.exe Receipt.cs Tamrisk.cs && mono Receipt.exe /dev/ttyUSB0
using System;
using Tamrisk;

static class Receipt
{
    static int failures;

    static void Expect(string what, int result)
    {
        Console.WriteLine("{0,-18} {1}", what, Ecf.Describe(result));
        if (result != (int)EcfResult.Ok) failures++;
    }

    static int Main(string[] args)
    {
        if (args.Length != 1)
        {
            Console.Error.WriteLine("usage: Receipt DEVICE");
            return 2;
        }
        Console.WriteLine("driver {0}", Ecf.Version());
        Expect("ecf_InicializaDLL", Ecf.ecf_InicializaDLL(args[0]));
        if (failures > 0) return 1;
        Expect("ecf_VendaItem", Ecf.ecf_VendaItem("7891000100103", "CAFÉ TORRADO 500G", "1000",
                                                  "1290", "T1", "UN", "0"));
        Expect("ecf_VendaItem", Ecf.ecf_VendaItem("7891000055120", "AÇÚCAR REFINADO 1KG", "2000",
                                                  "350", "T2", "KG", "0"));
        Expect("ecf_Pagamento", Ecf.ecf_Pagamento("01", "DINHEIRO", "2000"));
        Expect("ecf_FechaCupom", Ecf.ecf_FechaCupom("OBRIGADO"));
        string data;
        Expect("ecf_LeRegistrador", Ecf.ReadRegister("01", out data));
        Console.WriteLine("register 01: {0}", data);
        Expect("ecf_FinalizaDLL", Ecf.ecf_FinalizaDLL());
        return failures == 0 ? 0 : 1;
    }
}
