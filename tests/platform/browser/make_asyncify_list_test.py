"""The list of the functions that can wait (make_asyncify_list.py), read from the LLVM IR of small
programs as llvm-dis writes it: a virtual call reaches the override of the class it names, not
the function of another of WebAssembly's types alike; a C function's indirect call takes its
types exactly; a returned aggregate's place comes before the object; and a whole function type
written at a call (a varargs callee) is read."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, os.path.join(ROOT, "src", "platform", "browser"))
import make_asyncify_list  # noqa: E402

# A device whose WaitForKey waits (returning a KeyEvent through its sret place), whose Wrote and
# Delay do not, a reader whose Fill waits through the device, and a C function calling a FILE's
# write through a pointer: in WebAssembly, Wrote(this, OutputEvent*) has the type of
# WaitForKey(KeyEvent*, this), and the FILE's write that of Fill.
IR = r'''
%class.ConsoleDevice = type { i32 (...)** }
%class.BrowserDevice = type { %class.ConsoleDevice }
%class.Reader = type { i32 (...)** }
%struct.KeyEvent = type { i8, i8 }
%struct._IO_FILE = type { i32 (%struct._IO_FILE*, i8*, i32)* }
@_ZTV13BrowserDevice = internal unnamed_addr constant { [3 x i8*] } { [3 x i8*] [i8* bitcast (void (%struct.KeyEvent*, %class.BrowserDevice*)* @_ZN13BrowserDevice10WaitForKeyEv to i8*), i8* bitcast (void (%class.BrowserDevice*, %struct.KeyEvent*)* @_ZN13BrowserDevice5WroteE11OutputEvent to i8*), i8* bitcast (i32 (%class.Reader*, i8*, i32)* @_ZN6Reader4FillEPcm to i8*)] }, align 4
@__stdio_write_ptr = global i32 (%struct._IO_FILE*, i8*, i32)* @__stdio_write

define internal void @_ZN13BrowserDevice10WaitForKeyEv(%struct.KeyEvent* noalias nocapture writeonly sret(%struct.KeyEvent) align 1 %0, %class.BrowserDevice* nocapture noundef nonnull align 8 dereferenceable(4096) %1) unnamed_addr #0 {
  %3 = call i32 @crisis_wait_key() #76
  ret void
}

declare i32 @crisis_wait_key() local_unnamed_addr #3

declare !dbg !8404 i32 @printf(i8* noundef, ...) local_unnamed_addr #55

define internal void @_ZN13BrowserDevice5WroteE11OutputEvent(%class.BrowserDevice* noundef nonnull align 8 dereferenceable(4096) %0, %struct.KeyEvent* nocapture noundef readonly byval(%struct.KeyEvent) align 1 %1) unnamed_addr #0 {
  %3 = tail call i32 (i8*, ...) @printf(i8* noundef getelementptr inbounds ([3 x i8], [3 x i8]* @.str, i32 0, i32 0)) #4
  ret void
}

define internal i32 @_ZN6Reader4FillEPcm(%class.Reader* noundef nonnull align 4 dereferenceable(8) %0, i8* noundef %1, i32 noundef %2) unnamed_addr #0 {
  %4 = alloca %struct.KeyEvent, align 1
  %5 = load void (%struct.KeyEvent*, %class.ConsoleDevice*)*, void (%struct.KeyEvent*, %class.ConsoleDevice*)** undef, align 4
  tail call void %5(%struct.KeyEvent* nonnull sret(%struct.KeyEvent) align 1 %4, %class.ConsoleDevice* noundef nonnull align 8 dereferenceable(32) undef) #76
  ret i32 0
}

define void @_ZN7Console3PutEh(%class.ConsoleDevice* %0, i8 zeroext %1) {
  %3 = load void (%class.ConsoleDevice*, %struct.KeyEvent*)*, void (%class.ConsoleDevice*, %struct.KeyEvent*)** undef, align 4
  call void %3(%class.ConsoleDevice* noundef nonnull align 8 dereferenceable(32) %0, %struct.KeyEvent* noundef nonnull byval(%struct.KeyEvent) align 1 undef)
  ret void
}

define void @_ZN15RecordingReader8ReadLineEv(%class.Reader* %0) {
  %2 = load i32 (%class.Reader*, i8*, i32)*, i32 (%class.Reader*, i8*, i32)** undef, align 4
  %3 = call i32 %2(%class.Reader* noundef nonnull align 4 dereferenceable(8) %0, i8* noundef undef, i32 noundef 64)
  ret void
}

define i32 @__stdio_write(%struct._IO_FILE* %0, i8* %1, i32 %2) {
  ret i32 0
}

define internal i32 @close_file(%struct._IO_FILE* %0) {
  %2 = getelementptr inbounds %struct._IO_FILE, %struct._IO_FILE* %0, i32 0, i32 0
  %3 = load i32 (%struct._IO_FILE*, i8*, i32)*, i32 (%struct._IO_FILE*, i8*, i32)** %2, align 4
  %4 = tail call i32 %3(%struct._IO_FILE* noundef %0, i8* noundef null, i32 noundef 0) #76
  ret i32 %4
}

define i32 @main() {
  %1 = call i32 @close_file(%struct._IO_FILE* null)
  call void @_ZN15RecordingReader8ReadLineEv(%class.Reader* null)
  call void @_ZN7Console3PutEh(%class.ConsoleDevice* null, i8 zeroext 65)
  ret i32 0
}
'''


class IrList(unittest.TestCase):
    def setUp(self):
        self.functions, self.declared, self.taken = make_asyncify_list.read_ir(IR)

    def test_signatures_as_read(self):
        cases = [
            ("@_ZN13BrowserDevice10WaitForKeyEv", ("void", ("sret:p:%struct.KeyEvent", "p:%class.BrowserDevice"))),
            ("@_ZN13BrowserDevice5WroteE11OutputEvent", ("void", ("p:%class.BrowserDevice", "p:%struct.KeyEvent"))),
            ("@_ZN6Reader4FillEPcm", ("i32", ("p:%class.Reader", "p:i8", "i32"))),
            ("@close_file", ("i32", ("p:%struct._IO_FILE",))),
        ]
        for name, signature in cases:
            self.assertEqual(self.functions[name][0], signature, name)
        self.assertEqual(self.declared["@printf"], ("i32", ("p:i8", "...")))
        # The call with its varargs callee's type written whole is a direct call to printf.
        self.assertEqual(self.functions["@_ZN13BrowserDevice5WroteE11OutputEvent"][1], {"@printf"})
        self.assertEqual(self.functions["@_ZN6Reader4FillEPcm"][2],
                         {("void", ("sret:p:%struct.KeyEvent", "p:%class.ConsoleDevice"))})
        self.assertLessEqual({"@_ZN13BrowserDevice10WaitForKeyEv", "@_ZN6Reader4FillEPcm", "@__stdio_write"}, self.taken)
        self.assertNotIn("@close_file", self.taken)

    def test_what_can_wait(self):
        waits = make_asyncify_list.ir_waiting_functions(self.functions, self.declared, self.taken, {"crisis_wait_key"})
        # The virtual call through the base class reaches the override that waits; the reader
        # that calls a Fill that waits, and main, wait too. The device's Wrote, whose type in
        # WebAssembly is WaitForKey's, and the C library's write of a FILE, whose type is Fill's,
        # do not: nor do their callers.
        self.assertEqual(waits, {"_ZN13BrowserDevice10WaitForKeyEv", "_ZN6Reader4FillEPcm",
                                 "_ZN15RecordingReader8ReadLineEv", "main"})


if __name__ == "__main__":
    unittest.main()
