"""An independent Modbus ASCII master (pymodbus) for the simulator's interoperability test.

usage: pymodbus_ascii_master.py PORT
Prints one line per step: the serial number registers, the outcome of a write and its read-back, and the
exception code of a read of an unmapped register.
"""
import sys

from pymodbus.client import ModbusSerialClient
from pymodbus.transaction import ModbusAsciiFramer

client = ModbusSerialClient(port=sys.argv[1], framer=ModbusAsciiFramer, baudrate=9600, timeout=1)
if not client.connect():
    print("connect failed")
    sys.exit(1)
serial = client.read_holding_registers(165, 2, slave=1)
print("serial", *getattr(serial, "registers", ["error"]))
written = client.write_registers(32, [7], slave=1)
print("write", "error" if written.isError() else "ok")
back = client.read_holding_registers(32, 1, slave=1)
print("readback", *getattr(back, "registers", ["error"]))
unmapped = client.read_holding_registers(9999, 1, slave=1)
print("exception", getattr(unmapped, "exception_code", "none"))
client.close()
