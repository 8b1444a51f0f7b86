#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A TCP relay of this bench's own that puts 20 ms between its two sides, each way: what a
server 20 ms away looks like to a client. Bytes keep their order; the bandwidth is not limited.

    delayproxy.py PORT      relays 127.0.0.1:PORT; prints its own port, then serves
"""

import asyncio
import sys
import time

ONE_WAY = 0.020
target = int(sys.argv[1])


async def relay(reader, writer):
    queue = asyncio.Queue()

    async def take():
        while True:
            data = await reader.read(65536)
            await queue.put((time.monotonic() + ONE_WAY, data))
            if not data:
                return

    async def give():
        while True:
            due, data = await queue.get()
            wait = due - time.monotonic()
            if wait > 0:
                await asyncio.sleep(wait)
            if not data:
                if writer.can_write_eof():
                    writer.write_eof()
                return
            writer.write(data)
            await writer.drain()

    try:
        await asyncio.gather(take(), give())
    except (ConnectionError, OSError):
        pass


async def serve(client_reader, client_writer):
    try:
        server_reader, server_writer = await asyncio.open_connection("127.0.0.1", target)
    except OSError:
        client_writer.close()
        return
    await asyncio.gather(relay(client_reader, server_writer), relay(server_reader, client_writer))
    for writer in (client_writer, server_writer):
        writer.close()


async def main():
    server = await asyncio.start_server(serve, "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


asyncio.run(main())
