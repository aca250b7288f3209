#pragma once

// Results go to standard output, where a script reads them; a full disk or
// a closed pipe must not pass for success. Sends what is still buffered; if
// standard output failed at any point, says so on standard error and returns
// a failing status (status itself when it already is one).
int FinishStandardOutput(int status);
