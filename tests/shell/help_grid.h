// The command listing of HELP without an argument, as the user sees it.
#pragma once

namespace zav::testing {

// The listing HELP prints with no argument, as one string from adjacent literals. Each row starts
// with "\n", so the text ends without a newline. Each name is padded to eleven characters, and the
// names run down the columns in order. The last column is only five deep, so the last four rows
// hold five names and the first five hold six.
inline constexpr char kHelpGrid[] =
    "   Available commands:"
    "\n      CApture    DOS        Help       OVerride   RELoad     Unasm      "
    "\n      CD         DTr        Include    Partition  REMark     UNLock     "
    "\n      CLs        Dump       KEy        PEs        RUn        Verify     "
    "\n      COm        ECho       Zav        PGmode     SEnd       WAit       "
    "\n      Crc        EDit       Load       PRogram    SPeed      Write      "
    "\n      DEbug      Exit       LOCk       PUt_port   Status     "
    "\n      DIR        Fill       LOGOff     Quit       Term       "
    "\n      DISplay    FResh      LOGTo      RAnge      TIme       "
    "\n      DO         Get        Mcon       Read       TYpe       "
    "\n   Use \"HELP command-name\" or \"HELP *\" for more information."
    "\n   Only the CAPITAL letters of each command are required.";

}  // namespace zav::testing
