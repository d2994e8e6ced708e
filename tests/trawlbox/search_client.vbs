' Trawlkit.Trawler driven by VBScript, a late-bound client that passes
' variables by reference and expressions by value.
' Usage: cscript //nologo search_client.vbs ROOT ANSWERER ARCH EXACT MANY WIDE
' (ROOT and EXACT made by run_cscript.cmake, MANY and WIDE by big_trees.sh;
' ANSWERER is answer_boxes.exe; ARCH the processor architecture the script
' must run as, x86 or AMD64)
Option Explicit

Class Collector
  Public Items
  Private Sub Class_Initialize()
    Items = ""
  End Sub
  Public Sub AddItem(text)
    Items = Items & text & "|"
  End Sub
End Class

Class Progress
  Public Log
  Private current
  Private Sub Class_Initialize()
    Log = ""
  End Sub
  Public Property Let Caption(value)
    current = value
    Log = Log & value & "|"
  End Property
  Public Property Get Caption()
    Caption = current
  End Property
End Class

'' A results list that takes a given number of entries, then raises error 7.
Class LimitedList
  ' One name per Public line: Wine's VBScript takes no lists in a class.
  Public Items
  Public Room
  Private Sub Class_Initialize()
    Items = ""
  End Sub
  Public Sub AddItem(text)
    If Room = 0 Then Err.Raise 7
    Room = Room - 1
    Items = Items & text & "|"
  End Sub
End Class

' Counts what it is given and checks that each entry sorts after the one
' before (a text log of 33,000 entries would take the engine minutes). With
' Room set, it takes that many, then raises error 7 as a full list box does.
Class CountingList
  Public Count
  Public First
  Public Last
  Public OutOfOrder
  Public Room
  Private Sub Class_Initialize()
    Count = 0
    OutOfOrder = 0
    Room = -1
  End Sub
  Public Sub AddItem(text)
    If Room = 0 Then Err.Raise 7
    If Room > 0 Then Room = Room - 1
    If Count = 0 Then
      First = text
    ElseIf StrComp(text, Last, 0) <= 0 Then
      OutOfOrder = OutOfOrder + 1
    End If
    Last = text
    Count = Count + 1
  End Sub
End Class

Class CountingProgress
  Public Count
  Public Last
  Private Sub Class_Initialize()
    Count = 0
  End Sub
  Public Property Let Caption(value)
    Last = value
    Count = Count + 1
  End Property
End Class

' The caption as a plain public variable, as in the demonstration client.
Class PlainProgress
  Public Caption
End Class

Dim failures
failures = 0
Sub Check(name, got, expected)
  If got = expected Then
    WScript.Echo "ok   " & name
  Else
    WScript.Echo "FAIL " & name & vbCrLf & "     got:      " & got & vbCrLf & "     expected: " & expected
    failures = failures + 1
  End If
End Sub

Dim root, trawler, list, progress, result, folder, pattern, keep
root = WScript.Arguments(0)
Check "script engine's width", CreateObject("WScript.Shell").Environment("PROCESS")("PROCESSOR_ARCHITECTURE"), _
  WScript.Arguments(2)
Set trawler = CreateObject("Trawlkit.Trawler")

' Variables, passed by reference: B's tree before A, the start folder's file last.
Set list = New Collector
Set progress = New Progress
folder = root
pattern = "*.txt"
result = trawler.SearchFile(list, folder, pattern, progress)
Check "results order", list.Items, root & "\Docs\n.txt|" & root & "\B\Deep\d.txt|" & root & "\B\b.txt|" & _
  root & "\A\a.txt|" & root & "\top.txt|"
Check "result is empty", IsEmpty(result), True
Check "start folder unchanged", folder, root
Check "pattern unchanged", pattern, "*.txt"
Set keep = list
Check "list object unchanged", (keep Is list), True
' Captions: 2 per pass at the top (4 subfolders), 2 per pass plus 1 in B,
' 1 in each of Empty, Docs, Deep and A.
Check "caption count", UBound(Split(progress.Log, "|")), 8 + 3 + 4
Check "first captions", Left(progress.Log, Len("Searching " & root & "|Searching " & root & "\Empty|")), _
  "Searching " & root & "|Searching " & root & "\Empty|"
Check "last caption", progress.Caption, "Searching " & root

' Expressions, passed by value; several patterns joined by ";".
Set list = New Collector
trawler.SearchFile list, (root & "\Docs"), ("*.rtf;*.doc"), New PlainProgress
Check "several patterns", list.Items, root & "\Docs\r.rtf|" & root & "\Docs\w.doc|"

' A folder with neither subfolders nor matches: nothing added, no caption.
Set list = New Collector
Set progress = New Progress
trawler.SearchFile list, root & "\Empty", "*.*", progress
Check "empty folder adds nothing", list.Items, ""
Check "empty folder writes no caption", progress.Log, ""

' A start folder that does not exist is the call's own error.
Set list = New Collector
On Error Resume Next
trawler.SearchFile list, root & "\missing", "*.*", New PlainProgress
Dim number, description
number = Err.Number
description = Err.Description
On Error GoTo 0
Check "missing folder raises an error", (number <> 0), True
Check "missing folder error has a text", (Len(description) > 0), True
Check "missing folder adds nothing", list.Items, ""

' Folders whose names end in "." or " " are entered exactly, each searched
' once with its own files, and such file names are listed as they are.
Dim exact
exact = WScript.Arguments(3)
Set list = New Collector
Set progress = New Progress
trawler.SearchFile list, exact, "*.*", progress
Check "names ending in dot or blank", list.Items, exact & "\trail.\t.txt|" & exact & "\sp \s.txt|" & _
  exact & "\both.\dotonly.txt|" & exact & "\both\inside.txt|" & exact & "\notes |" & exact & "\report|" & _
  exact & "\report.|"
Check "their captions", progress.Log, "Searching " & exact & "|Searching " & exact & "\trail.|Searching " & exact & _
  "|Searching " & exact & "|Searching " & exact & "\sp |Searching " & exact & "|Searching " & exact & _
  "|Searching " & exact & "\both.|Searching " & exact & "|Searching " & exact & "|Searching " & exact & _
  "\both|Searching " & exact & "|"

'' A list that can take no more: one message, the entries before it kept.
' The answerer (a separate program) presses OK like a user and notes the text.
Dim fso, shell, answers, limited, noted
Set fso = CreateObject("Scripting.FileSystemObject")
Set shell = CreateObject("WScript.Shell")
answers = root & "-answers.txt"
shell.Run """" & WScript.Arguments(1) & """ """ & answers & """ 1 30", 0, False
Set limited = New LimitedList
limited.Room = 2
trawler.SearchFile limited, root & "\Docs", "*.*", New PlainProgress
Check "full list keeps its entries", limited.Items, root & "\Docs\n.txt|" & root & "\Docs\r.rtf|"
noted = ""
If fso.FileExists(answers) Then noted = fso.OpenTextFile(answers).ReadAll()
Check "full list message", noted, "You've filled the list box. Abandoning search..." & vbCrLf

' Folders beyond a 16-bit count: 33,000 matches listed whole, in order, and
' 33,000 subfolders walked whole; a list that takes 32,767 ends the search
' with the full-list message.
Dim many, wide, counting, counted
many = WScript.Arguments(4)
wide = WScript.Arguments(5)
Set counting = New CountingList
Set counted = New CountingProgress
trawler.SearchFile counting, many, "*.txt", counted
Check "33,000 matches all listed", counting.Count, 33000
Check "in list order", counting.OutOfOrder, 0
Check "first match", counting.First, many & "\p00000.txt"
Check "last match", counting.Last, many & "\p32999.txt"
Check "a folder without subfolders writes no caption", counted.Count, 0
Set list = New Collector
Set counted = New CountingProgress
trawler.SearchFile list, wide, "*.txt", counted
Check "33,000 subfolders all walked", list.Items, wide & "\d32999\a.txt|" & wide & "\d16500\a.txt|" & _
  wide & "\d00000\a.txt|" & wide & "\top.txt|"
Check "their captions", counted.Count, 3 * 33000
Check "last caption", counted.Last, "Searching " & wide
answers = root & "-answers-big.txt"
shell.Run """" & WScript.Arguments(1) & """ """ & answers & """ 1 60", 0, False
Set counting = New CountingList
counting.Room = 32767
trawler.SearchFile counting, many, "*.txt", New PlainProgress
Check "a list box's worth kept", counting.Count, 32767
Check "the last one it took", counting.Last, many & "\p32766.txt"
noted = ""
If fso.FileExists(answers) Then noted = fso.OpenTextFile(answers).ReadAll()
Check "full list message once", noted, "You've filled the list box. Abandoning search..." & vbCrLf

If failures = 0 Then
  WScript.Echo "ALL PASSED"
Else
  WScript.Echo failures & " FAILED"
  WScript.Quit 1
End If
