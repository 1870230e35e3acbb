Attribute VB_Name = "Tamrisk"
' Tamrisk: driver library for Brazilian fiscal receipt printers (ECF).
' Declarations of the 55 exports and the result codes for Visual Basic 6 and VBA.
'
' Tamrisk.dll: the 32-bit DLL for VB6 and 32-bit Office, the 64-bit one for 64-bit Office; the
' DLL must be beside the program (or the document's application) or on the PATH. Every printer
' command returns the printer's status byte, ECF_OK (33) when it was accepted, or one of the
' driver's result codes below. Texts are ByVal String: VB converts them with Windows' ANSI code
' page, which must be Windows-1252 (the printer's code page; Windows in Portuguese, Spanish,
' English and the other western languages). Pass every text through Win1252(): it raises error
' 5 for a character that Windows-1252 lacks (its five undefined places included), a zero
' character (the library would cut the text there) or a machine whose ANSI code page is not
' 1252, before anything is sent. Numbers are decimal texts ("1,000", "12,90"); ecf_CupomStub
' alone takes a Long. Calls from several threads take turns: one call at a time per process.
Option Explicit

Public Const ECF_ALREADY_OPEN As Long = 1         ' ecf_InicializaDLL while open; the serial port was still held
Public Const ECF_NOT_OPEN As Long = 2             ' the driver is not open
Public Const ECF_PORT_OPEN_FAILED As Long = 3     ' the serial port cannot be opened (missing, or held elsewhere)
Public Const ECF_PORT_CONFIG_FAILED As Long = 4   ' the serial port cannot be configured
Public Const ECF_PORT_NOT_OPEN As Long = 5        ' the serial port is not open
Public Const ECF_TX_PENDING As Long = 6           ' a transmission is still pending on the port
Public Const ECF_BUFFER_LIMIT As Long = 7         ' the frame or the expected reply exceeds the channel's limit
Public Const ECF_CTS_TIMEOUT As Long = 8          ' the printer holds CTS low; or the fiscal library refused the device
Public Const ECF_TX_ERROR As Long = 9             ' transmission error
Public Const ECF_REPLY_INCOMPLETE As Long = 10    ' the reply is incomplete or did not come in time
Public Const ECF_RX_ERROR As Long = 11            ' reception error
Public Const ECF_PURGE_FAILED As Long = 12        ' the port's queues cannot be purged
Public Const ECF_FRAMING_ERROR As Long = 13       ' framing error on the line
Public Const ECF_OVERRUN_ERROR As Long = 14       ' overrun error on the line
Public Const ECF_BREAK_DETECTED As Long = 15      ' break detected on the line
Public Const ECF_DEVICE_ERROR As Long = 16        ' device error during the exchange
Public Const ECF_RX_OVERFLOW As Long = 17         ' receive buffer overflow
Public Const ECF_PARITY_ERROR As Long = 18        ' parity error on the line
Public Const ECF_TX_FULL As Long = 19             ' transmit buffer full
Public Const ECF_FILE_ERROR As Long = 20          ' a file cannot be opened or created; or no fiscal library loaded
Public Const ECF_LAYOUT_SECTION As Long = 21      ' check layout: section missing or empty
Public Const ECF_LAYOUT_VALOR As Long = 22        ' check layout: "Valor" missing or malformed
Public Const ECF_LAYOUT_EXTENSO As Long = 23      ' check layout: "Extenso" missing or malformed
Public Const ECF_LAYOUT_FAVORECIDO As Long = 24   ' check layout: "Favorecido" missing or malformed
Public Const ECF_LAYOUT_CIDADE As Long = 25       ' check layout: "Cidade" missing or malformed
Public Const ECF_LAYOUT_MENSAGEM As Long = 26     ' check layout: "Mensagem", "Mensagem2" or "Mensagem3"
Public Const ECF_LAYOUT_DATA As Long = 27         ' check layout: "Data" missing or malformed
Public Const ECF_LAYOUT_SPACING As Long = 28      ' check layout: "eSpacamento", "ColBanco" or "ColConta"
Public Const ECF_CHANNEL_FAILURE As Long = 29     ' a serial channel failure without a code of its own
Public Const ECF_OK As Long = 33                  ' the printer answered '!', or the driver completed the operation

#If VBA7 Then
Private Declare PtrSafe Function GetACP Lib "kernel32" () As Long
Public Declare PtrSafe Function ecf_InicializaDLL Lib "Tamrisk.dll" (ByVal device As String) As Long
Public Declare PtrSafe Function ecf_FinalizaDLL Lib "Tamrisk.dll" () As Long
Public Declare PtrSafe Function ecf_VersaoDLL Lib "Tamrisk.dll" (ByVal buffer As String) As Long
Public Declare PtrSafe Sub ecf_LogSerial Lib "Tamrisk.dll" (ByVal onOff As String)
Public Declare PtrSafe Function ecf_ProximoTimeout Lib "Tamrisk.dll" ( _
        ByVal seconds As String) As Long
Public Declare PtrSafe Function ecf_EstadoImpressora Lib "Tamrisk.dll" () As Long
Public Declare PtrSafe Function ecf_AbreGaveta Lib "Tamrisk.dll" () As Long
Public Declare PtrSafe Function ecf_LeSensor Lib "Tamrisk.dll" (ByVal sensor As String) As Long
Public Declare PtrSafe Function ecf_AvancaLinhas Lib "Tamrisk.dll" ( _
        ByVal lineCount As String) As Long
Public Declare PtrSafe Function ecf_LeRegistrador Lib "Tamrisk.dll" ( _
        ByVal registerCode As String, ByVal registerContent As String) As Long
Public Declare PtrSafe Function ecf_VendaItem Lib "Tamrisk.dll" (ByVal itemCode As String, _
        ByVal description As String, ByVal quantity As String, ByVal unitPrice As String, _
        ByVal taxRate As String, ByVal unit As String, ByVal optionFlag As String) As Long
Public Declare PtrSafe Function ecf_CancelaVenda Lib "Tamrisk.dll" ( _
        ByVal saleNote As String) As Long
Public Declare PtrSafe Function ecf_CancelaCupom Lib "Tamrisk.dll" ( _
        ByVal receiptNote As String) As Long
Public Declare PtrSafe Function ecf_FechaCupom Lib "Tamrisk.dll" ( _
        ByVal closingNote As String) As Long
Public Declare PtrSafe Function ecf_Pagamento Lib "Tamrisk.dll" (ByVal paymentForm As String, _
        ByVal paymentNote As String, ByVal amount As String) As Long
Public Declare PtrSafe Function ecf_ImprimeCabecalho Lib "Tamrisk.dll" () As Long
Public Declare PtrSafe Function ecf_CargaCliche Lib "Tamrisk.dll" (ByVal optionFlag As String, _
        ByVal clicheLine1 As String, ByVal clicheLine2 As String, ByVal clicheLine3 As String, _
        ByVal clicheCode1 As String, ByVal clicheCode2 As String) As Long
Public Declare PtrSafe Function ecf_IdComprador Lib "Tamrisk.dll" (ByVal buyerLine1 As String, _
        ByVal optionFlag As String, ByVal buyerId As String, ByVal buyerLine2 As String, _
        ByVal buyerLine3 As String) As Long
Public Declare PtrSafe Function ecf_CargaAliquota Lib "Tamrisk.dll" ( _
        ByVal taxRateNumber As String, ByVal taxRate As String) As Long
Public Declare PtrSafe Function ecf_CancelaItem Lib "Tamrisk.dll" ( _
        ByVal itemNumber As String) As Long
Public Declare PtrSafe Function ecf_AcrescimoSubtotal Lib "Tamrisk.dll" ( _
        ByVal surchargeNote As String, ByVal amount As String) As Long
Public Declare PtrSafe Function ecf_DescontoSubtotal Lib "Tamrisk.dll" ( _
        ByVal discountNote As String, ByVal amount As String) As Long
Public Declare PtrSafe Function ecf_DescontoItem Lib "Tamrisk.dll" (ByVal optionFlag As String, _
        ByVal discountNote As String, ByVal amount As String) As Long
Public Declare PtrSafe Function ecf_ProgramaRelogio Lib "Tamrisk.dll" (ByVal mode As String, _
        ByVal dateText As String, ByVal timeText As String) As Long
Public Declare PtrSafe Function ecf_FormaPagamento Lib "Tamrisk.dll" ( _
        ByVal paymentForm As String, ByVal description As String) As Long
Public Declare PtrSafe Function ecf_DefineAliquota Lib "Tamrisk.dll" ( _
        ByVal taxRateNumber As String, ByVal taxRate As String, _
        ByVal optionFlag As String) As Long
Public Declare PtrSafe Function ecf_EspacamentoLinhas Lib "Tamrisk.dll" ( _
        ByVal spacing As String) As Long
Public Declare PtrSafe Function ecf_CupomStub Lib "Tamrisk.dll" (ByVal stubNumber As Long) As Long
Public Declare PtrSafe Function ecf_Relatorio_XZ Lib "Tamrisk.dll" (ByVal mode As String) As Long
Public Declare PtrSafe Function ecf_Propaganda Lib "Tamrisk.dll" (ByVal text As String) As Long
Public Declare PtrSafe Function ecf_CargaNaoVinculado Lib "Tamrisk.dll" ( _
        ByVal documentNumber As String, ByVal description As String, _
        ByVal optionFlag As String) As Long
Public Declare PtrSafe Function ecf_VinculadoTEF Lib "Tamrisk.dll" ( _
        ByVal firstNumber As String, ByVal reference As String, ByVal amount As String, _
        ByVal documentText As String, ByVal secondNumber As String, _
        ByVal thirdNumber As String) As Long
Public Declare PtrSafe Function ecf_Autentica Lib "Tamrisk.dll" (ByVal text As String) As Long
Public Declare PtrSafe Function ecf_NovoEstabelecimento Lib "Tamrisk.dll" ( _
        ByVal establishmentId As String, ByVal firstRegistration As String, _
        ByVal secondRegistration As String) As Long
Public Declare PtrSafe Function ecf_VinculadoCartao Lib "Tamrisk.dll" ( _
        ByVal firstNumber As String, ByVal reference As String, ByVal cardCode As String, _
        ByVal amount As String, ByVal documentText As String, ByVal secondNumber As String, _
        ByVal thirdNumber As String) As Long
Public Declare PtrSafe Function ecf_Mecanismo Lib "Tamrisk.dll" (ByVal mechanism As String) As Long
Public Declare PtrSafe Function ecf_EmiteNaoVinculado Lib "Tamrisk.dll" ( _
        ByVal documentNumber As String, ByVal text As String, ByVal amount As String) As Long
Public Declare PtrSafe Function ecf_VinculadoNSeq Lib "Tamrisk.dll" ( _
        ByVal sequenceNumber As String, ByVal secondNumber As String, _
        ByVal text As String) As Long
Public Declare PtrSafe Function ecf_FinalizaRelatorio Lib "Tamrisk.dll" () As Long
Public Declare PtrSafe Function ecf_CortaPapel Lib "Tamrisk.dll" () As Long
Public Declare PtrSafe Function ecf_CMC7ToECF Lib "Tamrisk.dll" () As Long
Public Declare PtrSafe Function ecf_LinhasLivres Lib "Tamrisk.dll" (ByVal lineCount As String, _
        ByVal text As String) As Long
Public Declare PtrSafe Function ecf_EjetarCheque Lib "Tamrisk.dll" () As Long
Public Declare PtrSafe Function ecf_Vinculado Lib "Tamrisk.dll" (ByVal firstNumber As String, _
        ByVal reference As String, ByVal amount As String, ByVal detail As String, _
        ByVal optionFlag As String, ByVal documentText As String, ByVal secondNumber As String, _
        ByVal thirdNumber As String) As Long
Public Declare PtrSafe Function ecf_Rascunho Lib "Tamrisk.dll" (ByVal text As String) As Long
Public Declare PtrSafe Function ecf_ContrasteTermico Lib "Tamrisk.dll" ( _
        ByVal contrast As String) As Long
Public Declare PtrSafe Function ecf_CruzarCheque Lib "Tamrisk.dll" (ByVal optionFlag As String, _
        ByVal crossLine1 As String, ByVal crossLine2 As String, _
        ByVal crossLine3 As String) As Long
Public Declare PtrSafe Function ecf_CodigoBarras Lib "Tamrisk.dll" (ByVal optionFlag As String, _
        ByVal barcode As String) As Long
Public Declare PtrSafe Function ecf_PropagandaEx Lib "Tamrisk.dll" (ByVal text As String) As Long
Public Declare PtrSafe Function ecf_ChancelarCheque Lib "Tamrisk.dll" ( _
        ByVal firstNumber As String, ByVal secondNumber As String, ByVal text As String) As Long
Public Declare PtrSafe Function ecf_LeECF Lib "Tamrisk.dll" (ByVal mode As String, _
        ByVal rangeStart As String, ByVal rangeEnd As String, ByVal optionFlag As String, _
        ByVal capturePath As String) As Long
Public Declare PtrSafe Function ecf_Velmora Lib "Tamrisk.dll" (ByVal commandText As String, _
        ByVal capturePath As String) As Long
Public Declare PtrSafe Function ecf_LeCMC7 Lib "Tamrisk.dll" (ByVal capturePath As String) As Long
Public Declare PtrSafe Function ecf_ImprimeCheque Lib "Tamrisk.dll" (ByVal amount As String, _
        ByVal amountInWords As String, ByVal payee As String, ByVal message As String, _
        ByVal city As String, ByVal dateText As String, ByVal note As String, _
        ByVal section As String, ByVal layoutPath As String) As Long
Public Declare PtrSafe Function ecf_ImprimeCheque2 Lib "Tamrisk.dll" (ByVal amount As String, _
        ByVal amountInWords As String, ByVal payee As String, ByVal message As String, _
        ByVal message2 As String, ByVal message3 As String, ByVal city As String, _
        ByVal dateText As String, ByVal note As String, ByVal section As String, _
        ByVal bankName As String, ByVal holderName As String, ByVal checkNumber As String, _
        ByVal branch As String, ByVal account As String, ByVal layoutPath As String) As Long
#Else
Private Declare Function GetACP Lib "kernel32" () As Long
Public Declare Function ecf_InicializaDLL Lib "Tamrisk.dll" (ByVal device As String) As Long
Public Declare Function ecf_FinalizaDLL Lib "Tamrisk.dll" () As Long
Public Declare Function ecf_VersaoDLL Lib "Tamrisk.dll" (ByVal buffer As String) As Long
Public Declare Sub ecf_LogSerial Lib "Tamrisk.dll" (ByVal onOff As String)
Public Declare Function ecf_ProximoTimeout Lib "Tamrisk.dll" (ByVal seconds As String) As Long
Public Declare Function ecf_EstadoImpressora Lib "Tamrisk.dll" () As Long
Public Declare Function ecf_AbreGaveta Lib "Tamrisk.dll" () As Long
Public Declare Function ecf_LeSensor Lib "Tamrisk.dll" (ByVal sensor As String) As Long
Public Declare Function ecf_AvancaLinhas Lib "Tamrisk.dll" (ByVal lineCount As String) As Long
Public Declare Function ecf_LeRegistrador Lib "Tamrisk.dll" (ByVal registerCode As String, _
        ByVal registerContent As String) As Long
Public Declare Function ecf_VendaItem Lib "Tamrisk.dll" (ByVal itemCode As String, _
        ByVal description As String, ByVal quantity As String, ByVal unitPrice As String, _
        ByVal taxRate As String, ByVal unit As String, ByVal optionFlag As String) As Long
Public Declare Function ecf_CancelaVenda Lib "Tamrisk.dll" (ByVal saleNote As String) As Long
Public Declare Function ecf_CancelaCupom Lib "Tamrisk.dll" (ByVal receiptNote As String) As Long
Public Declare Function ecf_FechaCupom Lib "Tamrisk.dll" (ByVal closingNote As String) As Long
Public Declare Function ecf_Pagamento Lib "Tamrisk.dll" (ByVal paymentForm As String, _
        ByVal paymentNote As String, ByVal amount As String) As Long
Public Declare Function ecf_ImprimeCabecalho Lib "Tamrisk.dll" () As Long
Public Declare Function ecf_CargaCliche Lib "Tamrisk.dll" (ByVal optionFlag As String, _
        ByVal clicheLine1 As String, ByVal clicheLine2 As String, ByVal clicheLine3 As String, _
        ByVal clicheCode1 As String, ByVal clicheCode2 As String) As Long
Public Declare Function ecf_IdComprador Lib "Tamrisk.dll" (ByVal buyerLine1 As String, _
        ByVal optionFlag As String, ByVal buyerId As String, ByVal buyerLine2 As String, _
        ByVal buyerLine3 As String) As Long
Public Declare Function ecf_CargaAliquota Lib "Tamrisk.dll" (ByVal taxRateNumber As String, _
        ByVal taxRate As String) As Long
Public Declare Function ecf_CancelaItem Lib "Tamrisk.dll" (ByVal itemNumber As String) As Long
Public Declare Function ecf_AcrescimoSubtotal Lib "Tamrisk.dll" (ByVal surchargeNote As String, _
        ByVal amount As String) As Long
Public Declare Function ecf_DescontoSubtotal Lib "Tamrisk.dll" (ByVal discountNote As String, _
        ByVal amount As String) As Long
Public Declare Function ecf_DescontoItem Lib "Tamrisk.dll" (ByVal optionFlag As String, _
        ByVal discountNote As String, ByVal amount As String) As Long
Public Declare Function ecf_ProgramaRelogio Lib "Tamrisk.dll" (ByVal mode As String, _
        ByVal dateText As String, ByVal timeText As String) As Long
Public Declare Function ecf_FormaPagamento Lib "Tamrisk.dll" (ByVal paymentForm As String, _
        ByVal description As String) As Long
Public Declare Function ecf_DefineAliquota Lib "Tamrisk.dll" (ByVal taxRateNumber As String, _
        ByVal taxRate As String, ByVal optionFlag As String) As Long
Public Declare Function ecf_EspacamentoLinhas Lib "Tamrisk.dll" (ByVal spacing As String) As Long
Public Declare Function ecf_CupomStub Lib "Tamrisk.dll" (ByVal stubNumber As Long) As Long
Public Declare Function ecf_Relatorio_XZ Lib "Tamrisk.dll" (ByVal mode As String) As Long
Public Declare Function ecf_Propaganda Lib "Tamrisk.dll" (ByVal text As String) As Long
Public Declare Function ecf_CargaNaoVinculado Lib "Tamrisk.dll" ( _
        ByVal documentNumber As String, ByVal description As String, _
        ByVal optionFlag As String) As Long
Public Declare Function ecf_VinculadoTEF Lib "Tamrisk.dll" (ByVal firstNumber As String, _
        ByVal reference As String, ByVal amount As String, ByVal documentText As String, _
        ByVal secondNumber As String, ByVal thirdNumber As String) As Long
Public Declare Function ecf_Autentica Lib "Tamrisk.dll" (ByVal text As String) As Long
Public Declare Function ecf_NovoEstabelecimento Lib "Tamrisk.dll" ( _
        ByVal establishmentId As String, ByVal firstRegistration As String, _
        ByVal secondRegistration As String) As Long
Public Declare Function ecf_VinculadoCartao Lib "Tamrisk.dll" (ByVal firstNumber As String, _
        ByVal reference As String, ByVal cardCode As String, ByVal amount As String, _
        ByVal documentText As String, ByVal secondNumber As String, _
        ByVal thirdNumber As String) As Long
Public Declare Function ecf_Mecanismo Lib "Tamrisk.dll" (ByVal mechanism As String) As Long
Public Declare Function ecf_EmiteNaoVinculado Lib "Tamrisk.dll" ( _
        ByVal documentNumber As String, ByVal text As String, ByVal amount As String) As Long
Public Declare Function ecf_VinculadoNSeq Lib "Tamrisk.dll" (ByVal sequenceNumber As String, _
        ByVal secondNumber As String, ByVal text As String) As Long
Public Declare Function ecf_FinalizaRelatorio Lib "Tamrisk.dll" () As Long
Public Declare Function ecf_CortaPapel Lib "Tamrisk.dll" () As Long
Public Declare Function ecf_CMC7ToECF Lib "Tamrisk.dll" () As Long
Public Declare Function ecf_LinhasLivres Lib "Tamrisk.dll" (ByVal lineCount As String, _
        ByVal text As String) As Long
Public Declare Function ecf_EjetarCheque Lib "Tamrisk.dll" () As Long
Public Declare Function ecf_Vinculado Lib "Tamrisk.dll" (ByVal firstNumber As String, _
        ByVal reference As String, ByVal amount As String, ByVal detail As String, _
        ByVal optionFlag As String, ByVal documentText As String, ByVal secondNumber As String, _
        ByVal thirdNumber As String) As Long
Public Declare Function ecf_Rascunho Lib "Tamrisk.dll" (ByVal text As String) As Long
Public Declare Function ecf_ContrasteTermico Lib "Tamrisk.dll" (ByVal contrast As String) As Long
Public Declare Function ecf_CruzarCheque Lib "Tamrisk.dll" (ByVal optionFlag As String, _
        ByVal crossLine1 As String, ByVal crossLine2 As String, _
        ByVal crossLine3 As String) As Long
Public Declare Function ecf_CodigoBarras Lib "Tamrisk.dll" (ByVal optionFlag As String, _
        ByVal barcode As String) As Long
Public Declare Function ecf_PropagandaEx Lib "Tamrisk.dll" (ByVal text As String) As Long
Public Declare Function ecf_ChancelarCheque Lib "Tamrisk.dll" (ByVal firstNumber As String, _
        ByVal secondNumber As String, ByVal text As String) As Long
Public Declare Function ecf_LeECF Lib "Tamrisk.dll" (ByVal mode As String, _
        ByVal rangeStart As String, ByVal rangeEnd As String, ByVal optionFlag As String, _
        ByVal capturePath As String) As Long
Public Declare Function ecf_Velmora Lib "Tamrisk.dll" (ByVal commandText As String, _
        ByVal capturePath As String) As Long
Public Declare Function ecf_LeCMC7 Lib "Tamrisk.dll" (ByVal capturePath As String) As Long
Public Declare Function ecf_ImprimeCheque Lib "Tamrisk.dll" (ByVal amount As String, _
        ByVal amountInWords As String, ByVal payee As String, ByVal message As String, _
        ByVal city As String, ByVal dateText As String, ByVal note As String, _
        ByVal section As String, ByVal layoutPath As String) As Long
Public Declare Function ecf_ImprimeCheque2 Lib "Tamrisk.dll" (ByVal amount As String, _
        ByVal amountInWords As String, ByVal payee As String, ByVal message As String, _
        ByVal message2 As String, ByVal message3 As String, ByVal city As String, _
        ByVal dateText As String, ByVal note As String, ByVal section As String, _
        ByVal bankName As String, ByVal holderName As String, ByVal checkNumber As String, _
        ByVal branch As String, ByVal account As String, ByVal layoutPath As String) As Long
#End If

' Text as it is when it can reach the printer in Windows-1252; error 5 (nothing sent) otherwise.
Public Function Win1252(ByVal Text As String, Optional ByVal Argument As String = "") As String
    Const High As String = "20AC 0081 201A 0192 201E 2026 2020 2021 02C6 2030 0160 2039 " & _
        "0152 008D 017D 008F 0090 2018 2019 201C 201D 2022 2013 2014 02DC 2122 0161 203A " & _
        "0153 009D 017E 0178"
    Dim I As Long, C As Long, Ok As Boolean, Where As String
    If Argument <> "" Then Where = Argument & ": "
    If GetACP() <> 1252 Then
        Err.Raise 5, "Tamrisk", Where & "this machine's ANSI code page is " & GetACP() & _
            ", not 1252: texts would reach the printer wrong; nothing was sent"
    End If
    For I = 1 To Len(Text)
        C = AscW(Mid$(Text, I, 1)) And &HFFFF&
        If C = 0 Then
            Err.Raise 5, "Tamrisk", Where & "zero character at position " & (I - 1) & _
                ": the library would cut the text there; nothing was sent"
        End If
        If C < &H80 Or (C >= &HA0 And C <= &HFF) Then
            Ok = True
        ElseIf C > &HFF Then
            Ok = InStr(High, Right$("000" & Hex$(C), 4)) > 0
        Else
            Ok = False
        End If
        If Not Ok Then
            ' A character outside the basic plane is named by its code point, not its first half.
            If C >= &HD800& And C < &HDC00& And I < Len(Text) Then
                If (AscW(Mid$(Text, I + 1, 1)) And &HFFFF&) >= &HDC00& Then
                    C = &H10000 + (C - &HD800&) * &H400& + _
                        ((AscW(Mid$(Text, I + 1, 1)) And &HFFFF&) - &HDC00&)
                End If
            End If
            Err.Raise 5, "Tamrisk", Where & "character U+" & _
                Right$("000" & Hex$(C), IIf(C > &HFFFF&, Len(Hex$(C)), 4)) & _
                " at position " & (I - 1) & " has no Windows-1252 byte; nothing was sent"
        End If
    Next
    Win1252 = Text
End Function

' The name of a result code ("ECF_OK (33)"), or "printer status N" for a status byte.
Public Function EcfResultName(ByVal Code As Long) As String
    Select Case Code
    Case ECF_ALREADY_OPEN: EcfResultName = "ECF_ALREADY_OPEN (1)"
    Case ECF_NOT_OPEN: EcfResultName = "ECF_NOT_OPEN (2)"
    Case ECF_PORT_OPEN_FAILED: EcfResultName = "ECF_PORT_OPEN_FAILED (3)"
    Case ECF_PORT_CONFIG_FAILED: EcfResultName = "ECF_PORT_CONFIG_FAILED (4)"
    Case ECF_PORT_NOT_OPEN: EcfResultName = "ECF_PORT_NOT_OPEN (5)"
    Case ECF_TX_PENDING: EcfResultName = "ECF_TX_PENDING (6)"
    Case ECF_BUFFER_LIMIT: EcfResultName = "ECF_BUFFER_LIMIT (7)"
    Case ECF_CTS_TIMEOUT: EcfResultName = "ECF_CTS_TIMEOUT (8)"
    Case ECF_TX_ERROR: EcfResultName = "ECF_TX_ERROR (9)"
    Case ECF_REPLY_INCOMPLETE: EcfResultName = "ECF_REPLY_INCOMPLETE (10)"
    Case ECF_RX_ERROR: EcfResultName = "ECF_RX_ERROR (11)"
    Case ECF_PURGE_FAILED: EcfResultName = "ECF_PURGE_FAILED (12)"
    Case ECF_FRAMING_ERROR: EcfResultName = "ECF_FRAMING_ERROR (13)"
    Case ECF_OVERRUN_ERROR: EcfResultName = "ECF_OVERRUN_ERROR (14)"
    Case ECF_BREAK_DETECTED: EcfResultName = "ECF_BREAK_DETECTED (15)"
    Case ECF_DEVICE_ERROR: EcfResultName = "ECF_DEVICE_ERROR (16)"
    Case ECF_RX_OVERFLOW: EcfResultName = "ECF_RX_OVERFLOW (17)"
    Case ECF_PARITY_ERROR: EcfResultName = "ECF_PARITY_ERROR (18)"
    Case ECF_TX_FULL: EcfResultName = "ECF_TX_FULL (19)"
    Case ECF_FILE_ERROR: EcfResultName = "ECF_FILE_ERROR (20)"
    Case ECF_LAYOUT_SECTION: EcfResultName = "ECF_LAYOUT_SECTION (21)"
    Case ECF_LAYOUT_VALOR: EcfResultName = "ECF_LAYOUT_VALOR (22)"
    Case ECF_LAYOUT_EXTENSO: EcfResultName = "ECF_LAYOUT_EXTENSO (23)"
    Case ECF_LAYOUT_FAVORECIDO: EcfResultName = "ECF_LAYOUT_FAVORECIDO (24)"
    Case ECF_LAYOUT_CIDADE: EcfResultName = "ECF_LAYOUT_CIDADE (25)"
    Case ECF_LAYOUT_MENSAGEM: EcfResultName = "ECF_LAYOUT_MENSAGEM (26)"
    Case ECF_LAYOUT_DATA: EcfResultName = "ECF_LAYOUT_DATA (27)"
    Case ECF_LAYOUT_SPACING: EcfResultName = "ECF_LAYOUT_SPACING (28)"
    Case ECF_CHANNEL_FAILURE: EcfResultName = "ECF_CHANNEL_FAILURE (29)"
    Case ECF_OK: EcfResultName = "ECF_OK (33)"
    Case Else: EcfResultName = "printer status " & Code
    End Select
End Function

' Reads a register: the result, and its 30 bytes (zeros included) in Data.
Public Function ReadRegister(ByVal RegisterCode As String, Data As String) As Long
    Dim Buffer As String
    Buffer = String$(31, vbNullChar)
    ReadRegister = ecf_LeRegistrador(RegisterCode, Buffer)
    Data = Left$(Buffer, 30)
End Function
