#pragma once
// The print worker: a second copy of the program, started with "--print-worker", that receives one
// job on `in_fd`, prints it and reports progress and the outcome as JSON lines on `out_fd`. It
// opens no window and never initialises GTK.

namespace korvia::printing {

// 0 after done or cancelled, 1 after failed, 2 when the job could not be received or understood.
int run_print_worker(int in_fd, int out_fd);

}  // namespace korvia::printing
