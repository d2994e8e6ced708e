' Records one SearchFile walk as lines, in the order the control makes them:
' "ADD <path>" for every AddItem and "CAPTION <text>" for every Caption
' written, then "ARCH <processor architecture of this script engine>".
' Usage: cscript //nologo record_walk.vbs FOLDER PATTERN
' Exit 3 when Trawlkit.Trawler cannot be created, 4 when the call fails.
Option Explicit

Class EchoList
  Public Sub AddItem(text)
    WScript.Echo "ADD " & text
  End Sub
End Class

Class EchoCaption
  Private current
  Public Property Let Caption(value)
    current = value
    WScript.Echo "CAPTION " & value
  End Property
  Public Property Get Caption()
    Caption = current
  End Property
End Class

Dim trawler, folder, pattern
folder = WScript.Arguments(0)
pattern = WScript.Arguments(1)
On Error Resume Next
Set trawler = CreateObject("Trawlkit.Trawler")
If Err.Number <> 0 Then
  WScript.Echo "NOCREATE " & Err.Number & " " & Err.Description
  WScript.Quit 3
End If
trawler.SearchFile New EchoList, folder, pattern, New EchoCaption
If Err.Number <> 0 Then
  WScript.Echo "ERROR " & Err.Number & " " & Err.Description
  WScript.Quit 4
End If
On Error GoTo 0
WScript.Echo "ARCH " & CreateObject("WScript.Shell").Environment("PROCESS")("PROCESSOR_ARCHITECTURE")
