"""The built program with its clock set, through libfaketime (Debian's faketime): the time of
day stands still at the moment given, while the monotonic clock that the game's delays and
waits run on goes on as it does."""

import datetime
import zoneinfo


def command(moment, arguments):
    """The command that runs `arguments` at `moment` ("2027-01-04 12:00:05"), a time of the
    zone the environment's TZ names."""
    return ["faketime", "-f", moment] + list(arguments)


def environment(base, zone="UTC"):
    """`base` with the zone the moments are read in, the monotonic clock left alone, and the
    sanitizers' runtime let run after libfaketime's (the sanitize preset's build)."""
    sanitizers = base.get("ASAN_OPTIONS", "")
    return dict(base, TZ=zone, FAKETIME_DONT_FAKE_MONOTONIC="1",
                ASAN_OPTIONS=(sanitizers + ":" if sanitizers else "") + "verify_asan_link_order=0")


def local_moment(utc, zone):
    """The moment of the UTC time `utc` ("2027-01-04 23:00:00") as a clock in `zone` shows it."""
    moment = datetime.datetime.strptime(utc, "%Y-%m-%d %H:%M:%S").replace(tzinfo=datetime.timezone.utc)
    return moment.astimezone(zoneinfo.ZoneInfo(zone)).strftime("%Y-%m-%d %H:%M:%S")
