<?php
// The two kinds of refusal the service sends: the caller's fault (bad input,
// bad credentials, no right) and the service's own (everything unexpected,
// whose details go to the log, never to the caller).

declare(strict_types=1);

namespace Vantorel\Service;

class ClientFault extends \RuntimeException
{
}

final class HttpError extends \RuntimeException
{
    public function __construct(public readonly int $status, string $message, public readonly array $headers = [])
    {
        parent::__construct($message);
    }
}

/** A failed conversion of a posted video. */
final class TranscodeError extends \RuntimeException
{
    /** PERMANENT: another attempt cannot succeed (the input is too large, or gone). */
    public function __construct(string $message, public readonly bool $permanent = false)
    {
        parent::__construct($message);
    }
}
