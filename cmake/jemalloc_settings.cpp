// jemalloc's settings, read when the process starts: freed pages are
// returned to the system by its own threads, not by whichever thread frees
// a large block (the loop met that as a 40-170 ms turn of catalogue load).
// Declared as jemalloc's header declares it, since a unity batch may hold both.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "background_thread:true";
}
