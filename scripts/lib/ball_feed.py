#!/usr/bin/env python3
"""Streams a ball on PORT (ballsim's terminal) into FILE as columns that a generic plotter reads:
time in seconds, then ax ay az gx gy gz, one line a sample, appended as the lines come.

    ball_feed.py PORT FILE

SIGUSR1 stops the ball's stream and SIGUSR2 starts it again, so that a measurement can let the
plotter idle between its turns. The file's time goes on across such a pause as if the stream had
never stopped: a gap would squeeze the plotter's window of lines into a part of its width and
make its drawing cheaper than that of a steady stream. SIGTERM and SIGINT stop the stream and
end the feed."""
import os
import signal
import sys
import termios
import tty

COLUMNS = ("ax", "ay", "az", "gx", "gy", "gz")


def main():
    port, path = sys.argv[1], sys.argv[2]
    fd = os.open(port, os.O_RDWR | os.O_NOCTTY)
    # Raw, as the program and the recorder set their ports: no echo of what the ball sends back
    # to it, no line discipline between the bytes and us.
    tty.setraw(fd, termios.TCSANOW)

    def send(command):
        os.write(fd, command + b"\r\n")

    def finish(*_):
        try:
            send(b"T")
        except OSError:
            pass  # the ballsim went first
        # Out of the blocking read, since a stopped ball sends nothing more, and at once, since
        # the signal may come while the interpreter winds down; every line is written already.
        os._exit(0)

    last_ms = None  # the time of the last line written, in the file's own time
    shift_ms = None  # the ball's time less the file's; None until a line after a start fixes it

    def pause(*_):
        send(b"T")

    def resume(*_):
        nonlocal shift_ms
        shift_ms = None
        send(b"S")

    signal.signal(signal.SIGUSR1, pause)
    signal.signal(signal.SIGUSR2, resume)
    signal.signal(signal.SIGTERM, finish)
    signal.signal(signal.SIGINT, finish)
    send(b"S")
    pending = b""
    with open(path, "a", buffering=1) as out:  # line-buffered: the plotter sees whole lines only
        while True:
            try:
                chunk = os.read(fd, 4096)
            except OSError:  # the terminal went away with its ballsim
                break
            if not chunk:
                break
            pending += chunk
            *lines, pending = pending.split(b"\n")
            for line in lines:
                fields = dict(f.split(b":", 1) for f in line.strip().split(b"\t") if b":" in f)
                try:
                    tt = int(fields[b"tt"])
                    values = [int(fields[c.encode()]) for c in COLUMNS]
                except (KeyError, ValueError):
                    continue  # a reply, or a line cut by a stop of the stream
                if shift_ms is None:
                    shift_ms = 0 if last_ms is None else tt - (last_ms + 10)
                last_ms = tt - shift_ms
                out.write("%.3f %s\n" % (last_ms / 1000, " ".join(map(str, values))))


if __name__ == "__main__":
    main()
