# The peer's side of bench/sockets.sh: the same two echo servers in Python 3's asyncio, as
# protocols (the fast form, without streams): "line" answers each whole line as it is
# found in what arrived, "bulk" writes back what arrives, reading no more while the
# system's send buffer is full. The port it got goes to the file named by the second
# argument; the server ends when its client has gone.
#   python3 socketpeer.py line|bulk PORTFILE
import asyncio
import sys


class Line(asyncio.Protocol):
    def __init__(self, done):
        self.done, self.pending = done, b""

    def connection_made(self, transport):
        self.transport = transport

    def data_received(self, data):
        data = self.pending + data
        end = data.rfind(b"\n") + 1
        at = 0
        while at < end:
            nl = data.index(b"\n", at) + 1
            self.transport.write(data[at:nl])
            at = nl
        self.pending = data[end:]

    def connection_lost(self, exc):
        self.done.set_result(None)


class Bulk(asyncio.Protocol):
    def __init__(self, done):
        self.done = done

    def connection_made(self, transport):
        self.transport = transport

    def data_received(self, data):
        self.transport.write(data)

    def pause_writing(self):
        self.transport.pause_reading()

    def resume_writing(self):
        self.transport.resume_reading()

    def connection_lost(self, exc):
        self.done.set_result(None)


async def main(mode, portfile):
    loop = asyncio.get_running_loop()
    done = loop.create_future()
    kind = Line if mode == "line" else Bulk
    server = await loop.create_server(lambda: kind(done), "0.0.0.0", 0)
    with open(portfile, "w") as f:
        f.write(str(server.sockets[0].getsockname()[1]))
    await done
    server.close()


asyncio.run(main(sys.argv[1], sys.argv[2]))
